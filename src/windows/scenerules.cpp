/*
 * Orders, merges, copies and writes out scene items without any widget. The merge splits a
 * command's text into id and value and fills the item from the command tree; the scene record
 * joins id and value again, so in between command() holds the bare id. On both ways rtype decides
 * which value field is used. Nothing is remembered between calls: the caller owns the lists, and
 * copies are handed over as unique_ptr.
 */
#include "windows/scenerules.h"

#include "base/languages.h"
#include "base/text.h"

#include <algorithm>

namespace {

// Maps -1 to 1001 and -5 to 1005, which puts negative kinds after those from 0 to 1000.
int kindKey(int rtype)
{
    return rtype < 0 ? 1000 - rtype : rtype;
}

// Ordinal comparison by UTF-16 code units, as the controller's own lists are ordered.
bool nameBefore(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool isInteger(const QString& text, int& out)
{
    // toInt fails on empty text, on trailing letters and on a number outside int; out then keeps
    // its old value.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

} // namespace

bool SceneItemBefore(const SceneListItem* a, const SceneListItem* b)
{
    // An item comes before null, and null comes before nothing, another null included, which gives
    // std::stable_sort the strict order it needs.
    if (!a || !b)
        return a && !b;
    if (a->iscommand != b->iscommand)
        return a->iscommand;
    if (a->iscommand)
        return nameBefore(a->name, b->name);
    const int ka = kindKey(a->rtype);
    const int kb = kindKey(b->rtype);
    if (ka != kb)
        return ka < kb;
    return nameBefore(a->name, b->name);
}

void SortSceneItems(SceneItemList& list)
{
    std::stable_sort(list.begin(), list.end(),
        [](const auto& a, const auto& b) { return SceneItemBefore(a.get(), b.get()); });
    for (const auto& item : list)
        if (item)
            SortSceneItems(item->subs);
}

TSceneCommandText SplitSceneCommand(const QString& text)
{
    // Only the first comma splits: 12,a,b gives command 12 and value a,b, so a text value may hold
    // commas itself. Without a comma the value is empty.
    const qsizetype comma = text.indexOf(u',');
    if (comma > 0)
        return {text.left(comma), text.mid(comma + 1)};
    return {text, QString()};
}

// Expects command texts that still carry their value: each is cut to the bare id here, so a second
// run over the same list finds no value and empties sval for kinds 4 and 5.
int MergeSceneCommands(SceneItemList& scene, const SceneItemList& tree)
{
    int dropped = 0;
    for (auto it = scene.begin(); it != scene.end();) {
        SceneListItem* item = it->get();
        if (!item || !item->iscommand) {
            ++it;
            continue;
        }
        const TSceneCommandText parts = SplitSceneCommand(item->command());
        item->setCommand(parts.command);
        const SceneListItem* found = nullptr;
        for (const auto& top : tree) {
            if (top && (found = top->findCommandItem(parts.command)))
                break;
        }
        if (!found) {
            // erase frees the item and returns the next position, so the loop must not advance
            // here.
            it = scene.erase(it);
            ++dropped;
            continue;
        }
        // An entry Open in a group Gate becomes "Gate - Open", the same form SceneItemFromCommand
        // gives.
        item->name = found->parent ? found->parent->name + QStringLiteral(" - ") + found->name : found->name;
        item->rtype = found->rtype;
        item->ivalmin = found->ivalmin;
        item->ivalmax = found->ivalmax;
        item->fvalmin = found->fvalmin;
        item->fvalmax = found->fvalmax;
        item->svalcvs = found->svalcvs;
        int iv = 0;
        switch (found->rtype) {
        case 2:
            // With an empty or unreadable number the item keeps the ival it had; the text kinds
            // below take over an empty value as well.
            if (!parts.value.isEmpty() && isInteger(parts.value, iv))
                item->setIval(iv);
            break;
        case 3:
            if (!parts.value.isEmpty())
                item->setFval(ParseFloat(parts.value));
            break;
        case 4:
        case 5:
            item->setSval(parts.value);
            break;
        default:
            break;
        }
        ++it;
    }
    return dropped;
}

QString XmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source, so an ampersand written by a replacement is not replaced again.
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QString SceneRecord(int sceneId, const std::vector<const SceneListItem*>& items)
{
    // Split first because both counts are written ahead of the items; nulls are left out of the
    // counts too.
    std::vector<const SceneListItem*> commands, parts;
    for (const SceneListItem* i : items) {
        if (!i)
            continue;
        (i->iscommand ? commands : parts).push_back(i);
    }
    QString s;
    const auto line = [&s](const QString& l) {
        s += l;
        s += u'\n';
    };
    const auto element = [&line](const char* tag, const QString& value) {
        const QString t = QLatin1String(tag);
        line(u'<' + t + u'>' + value + QStringLiteral("</") + t + u'>');
    };
    line(QStringLiteral("<scene>"));
    element("id", QString::number(sceneId));
    element("count", QString::number(parts.size()));
    element("ccount", QString::number(commands.size()));
    line(QStringLiteral("<components>"));
    for (const SceneListItem* c : commands) {
        // Id and value are escaped apart and joined by the comma that SplitSceneCommand looks for:
        // id 12 of kind 2 with ival 40 becomes 12,40. Kinds outside 2 to 5 are written as the id
        // alone.
        QString text = XmlText(c->command());
        switch (c->rtype) {
        case 2:
            text += u',' + QString::number(c->ival());
            break;
        case 3:
            text += u',' + FloatToDotStr(c->fval());
            break;
        case 4:
        case 5:
            text += u',' + XmlText(c->sval());
            break;
        default:
            break;
        }
        element("command", text);
    }
    for (const SceneListItem* p : parts) {
        line(QStringLiteral("<component>"));
        element("id", QString::number(p->id));
        element("name", XmlText(p->name));
        element("type", QString::number(p->rtype));
        element("ivalue", QString::number(p->ival()));
        element("fvalue", FloatToDotStr(p->fval()));
        element("rvalue", QString::number(p->rval()));
        element("gvalue", QString::number(p->gval()));
        element("bvalue", QString::number(p->bval()));
        line(QStringLiteral("</component>"));
    }
    line(QStringLiteral("</components>"));
    line(QStringLiteral("</scene>"));
    return s;
}

QString SimulationRecord(const std::vector<const SceneListItem*>& parts)
{
    QString s = QStringLiteral("<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\n<ids>\n");
    for (const SceneListItem* p : parts)
        if (p)
            s += QStringLiteral("<id>%1</id>\n").arg(p->id);
    s += QStringLiteral("</ids>\n");
    return s;
}

int NextSimulationStatus(int status)
{
    // The pairs are 0 with 1 and 2 with 3, so two presses lead back; an unknown status stays as it
    // is.
    switch (status) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return status;
    }
}

QString SimulationStatusKey(int status)
{
    switch (status) {
    case 1:
    case 3:
        return QStringLiteral("Status playing");
    case 2:
        return QStringLiteral("Status recording");
    default:
        return QStringLiteral("Status stopped");
    }
}

QString BlindsRowText(const SceneListItem& item)
{
    if (item.options & 2)
        return QStringLiteral("%1% / %2\u00B0").arg(item.ival()).arg(item.rval());
    return QStringLiteral("%1%").arg(item.ival());
}

QString PartRowKindText(const TzarvoLanguages& words, const SceneListItem& item)
{
    // The option bit counts only for kind 0; another kind keeps its own name even with the bit
    // set.
    if (item.rtype == 0 && (item.options & 2))
        return CommandTypeName(words, 36);
    return CommandTypeName(words, item.rtype);
}

std::optional<QString> AcceptedSceneName(const QString& text)
{
    // Trimming serves the test only: blanks alone are refused, but a name with blanks around it is
    // returned as typed.
    if (text.trimmed().isEmpty() || text.contains(u'\r') || text.contains(u'\n'))
        return std::nullopt;
    return text;
}

std::unique_ptr<SceneListItem> CloneSceneItem(const SceneListItem& src, SceneListItem* parent)
{
    auto c = std::make_unique<SceneListItem>();
    c->id = src.id;
    c->cid = src.cid;
    c->name = src.name;
    c->candelete = src.candelete;
    c->options = src.options;
    c->rtype = src.rtype;
    c->ivalmin = src.ivalmin;
    c->ivalmax = src.ivalmax;
    c->fvalmin = src.fvalmin;
    c->fvalmax = src.fvalmax;
    c->iscommand = src.iscommand;
    c->svalcvs = src.svalcvs;
    c->parent = parent;
    c->setRval(src.rval());
    c->setGval(src.gval());
    c->setBval(src.bval());
    c->setIval(src.ival());
    c->setFval(src.fval());
    c->setSval(src.sval());
    c->setCommand(src.command());
    // Children get the copy as their parent, not the source's item; that pointer stays valid
    // because moving the unique_ptr does not move the item.
    for (const auto& sub : src.subs)
        if (sub)
            c->subs.push_back(CloneSceneItem(*sub, c.get()));
    // Copied after the setters, so the source's flag stands whatever they do to it.
    c->changed = src.changed;
    return c;
}

std::unique_ptr<SceneListItem> SceneItemFromCommand(const SceneListItem& cmd)
{
    auto item = CloneSceneItem(cmd);
    item->subs.clear();
    item->parent = nullptr;
    // The group's name must come from cmd, as the copy has no parent; without it, equal names from
    // two groups would look alike.
    if (cmd.parent)
        item->name = cmd.parent->name + QStringLiteral(" - ") + cmd.name;
    item->iscommand = true;
    item->setCommand(cmd.cid);
    item->changed = true;
    return item;
}
