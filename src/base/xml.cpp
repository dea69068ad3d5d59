#include "base/xml.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

std::unique_ptr<pugi::xml_document> LoadXMLDocument(const QByteArray& text, QString* error)
{
    try {
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result r = doc->load_buffer(
            text.constData(), size_t(text.size()), pugi::parse_default, pugi::encoding_auto);
        if (r)
            return doc;
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(r.description())).arg(r.offset);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    return nullptr;
}

void WalkXMLNodes(pugi::xml_node parent, const XMLNodeProc& leave, const XMLNodeProc& enter)
{
    // Each entry is a node whose enter has run; its children are walked before its leave.
    std::vector<pugi::xml_node> open;
    pugi::xml_node node = parent.first_child();
    while (node) {
        if (enter)
            enter(node);
        if (pugi::xml_node child = node.first_child()) {
            open.push_back(node);
            node = child;
            continue;
        }
        // A leaf: leave it, then climb while the level is done.
        while (true) {
            if (leave)
                leave(node);
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            if (open.empty()) {
                node = pugi::xml_node();
                break;
            }
            node = open.back();
            open.pop_back();
        }
    }
}

QString XMLNodeName(pugi::xml_node node)
{
    return QString::fromUtf8(node.name());
}

QString XMLNodeText(pugi::xml_node node)
{
    return QString::fromUtf8(node.text().get());
}

QString XMLNodeText(pugi::xml_node node, qsizetype maxChars, bool* cut)
{
    const char* text = node.text().get();
    const size_t bytes = std::strlen(text);
    // A UTF-16 unit takes one to three bytes: this many bytes hold more than maxChars units
    // whenever the text is longer.
    const size_t enough = size_t(std::max<qsizetype>(maxChars, 0)) * 3 + 4;
    QString s = QString::fromUtf8(text, qsizetype(std::min(bytes, enough)));
    const bool longer = s.size() > maxChars;
    if (cut)
        *cut = longer;
    if (longer) {
        s.truncate(maxChars);
        // Never half a character.
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
    }
    return s;
}

QString XMLAttribute(pugi::xml_node node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}
