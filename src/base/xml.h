#pragma once
// Parsing an XML text into a document of its own and the depth-first walk over it.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <pugixml.hpp>

// The document of text, owned by the caller. A malformed text gives none (with the reason in
// error when asked); it never throws.
std::unique_ptr<pugi::xml_document> LoadXMLDocument(const QByteArray& text, QString* error = nullptr);

using XMLNodeProc = std::function<void(pugi::xml_node node)>;

// Walks the child list of parent depth-first: for each node in order the enter callback, the
// walk over its children, then the leave callback. Either callback may be empty. The walk
// keeps its own stack, so a deeply nested document cannot exhaust the thread's stack.
void WalkXMLNodes(pugi::xml_node parent, const XMLNodeProc& leave, const XMLNodeProc& enter);

// The node's name, and the text of an element (its first text child), as QString.
QString XMLNodeName(pugi::xml_node node);
QString XMLNodeText(pugi::xml_node node);
// The text, at most maxChars UTF-16 units of it (never half a character); only that much of a
// longer text is ever decoded. cut: whether the text was longer.
QString XMLNodeText(pugi::xml_node node, qsizetype maxChars, bool* cut = nullptr);
QString XMLAttribute(pugi::xml_node node, const char* name);
