/*
 * Turns raw reply bytes into result structs by one shared route: run parses the bytes into a
 * document of its own, and a body passed to it walks the elements and fills the result. Elements
 * are recognised by name during the walk, and their fields are then looked up through Record, so
 * the order of fields inside a record does not matter. Any failed check calls reject, which
 * throws; run catches that and returns a fresh result holding just the error text. Text that is
 * too long is cut and counted, whereas a number that is too long ends the parse. Parsers needing
 * more than one element's worth of context keep it in locals captured by the walk's callbacks.
 */
#include "controller/replyparsers.h"

#include "base/text.h"
#include "base/xml.h"

#include <pugixml.hpp>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// Larger replies are refused rather than read: no function window needs that much.
constexpr qsizetype MaxReplyBytes = 64 * 1024 * 1024;

// Private to this unit: run catches this type and no other, so an exception of another kind, such
// as one from a failed allocation, still reaches the caller.
struct Rejected : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets callers dereference an optional straight after the check that called it.
[[noreturn]] void reject(const QString& why)
{
    throw Rejected(why.toStdString());
}

// The type test also covers an empty node handle, which is not an element and so never matches.
// The comparison is case-sensitive: "command" in a scene reply and "COMMAND" in a command tree are
// different names.
bool named(pugi::xml_node n, const char* name)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// A field's text, cut to cap; the cut is counted in the result.
QString fieldText(pugi::xml_node n, qsizetype cap, int* cuts)
{
    bool cut = false;
    QString t = XMLNodeText(n, cap, &cut);
    // A null cuts pointer means the caller does not want the cut counted; the text is shortened
    // all the same.
    if (cut && cuts)
        ++*cuts;
    return t;
}

// A number field's text; a text too long for any number is none.
QString numberText(pugi::xml_node n)
{
    // Cutting would silently change a number's value, so unlike fieldText this rejects the reply
    // instead of keeping the first part.
    bool cut = false;
    const QString t = XMLNodeText(n, kMaxReplyNumberChars, &cut);
    if (cut)
        reject(QStringLiteral("<%1> is no number: \"%2...\"").arg(QLatin1String(n.name()), t.left(40)));
    return t;
}

// The fields of a record are its direct child elements; the first one of a name counts. Texts
// are cut to the cap of their kind, the cuts counted in cuts.
struct Record {
    // A handle into the document owned by run, so a Record must not be kept beyond the body that
    // made it.
    pugi::xml_node node;
    int* cuts = nullptr;

    pugi::xml_node child(const char* name) const
    {
        // Looking at direct children alone keeps nested records apart: a schedule's "ivalue" is
        // not mixed up with the "ivalue" of an action inside it.
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (named(c, name))
                return c;
        }
        // An empty handle, which tests as false; has, text and number rely on that to tell a
        // missing field from a present one.
        return {};
    }
    bool has(const char* name) const { return bool(child(name)); }
    std::optional<QString> text(const char* name, qsizetype cap = kMaxReplyNameChars) const
    {
        const pugi::xml_node c = child(name);
        if (!c)
            return std::nullopt;
        // A field that is present but empty still gives a string, so nullopt means missing and
        // nothing else.
        return fieldText(c, cap, cuts);
    }
    std::optional<QString> number(const char* name) const
    {
        const pugi::xml_node c = child(name);
        if (!c)
            return std::nullopt;
        return numberText(c);
    }
    QString requiredText(const char* name, qsizetype cap = kMaxReplyNameChars) const
    {
        auto t = text(name, cap);
        if (!t)
            reject(QStringLiteral("<%1> without <%2>").arg(QLatin1String(node.name()), QLatin1String(name)));
        return *t;
    }
    QString requiredNumber(const char* name) const
    {
        auto t = number(name);
        if (!t)
            reject(QStringLiteral("<%1> without <%2>").arg(QLatin1String(node.name()), QLatin1String(name)));
        return *t;
    }
    std::optional<int> integer(const char* name) const
    {
        auto t = number(name);
        if (!t)
            return std::nullopt;
        // Missing and unreadable differ here: without the element the caller gets nullopt, but an
        // element with blank or non-numeric text rejects the whole reply.
        auto v = ReadDecimalInt(*t);
        if (!v)
            reject(QStringLiteral("<%1> is no integer: \"%2\"").arg(QLatin1String(name), t->left(40)));
        return v;
    }
    // Optional fields: the target keeps its value when the field is missing.
    void read(const char* name, QString& target, qsizetype cap = kMaxReplyNameChars) const
    {
        if (auto v = text(name, cap))
            target = *v;
    }
    void read(const char* name, int& target) const
    {
        if (auto v = integer(name))
            target = *v;
    }
    int requiredInt(const char* name) const
    {
        auto v = integer(name);
        if (!v)
            reject(QStringLiteral("<%1> without <%2>").arg(QLatin1String(node.name()), QLatin1String(name)));
        return *v;
    }
};

// The element's own text as an integer.
int ownInt(pugi::xml_node n)
{
    const QString t = numberText(n);
    const auto v = ReadDecimalInt(t);
    if (!v)
        reject(QStringLiteral("<%1> is no integer: \"%2\"").arg(QLatin1String(n.name()), t.left(40)));
    return *v;
}

// A decimal number with "." as its mark, whatever the locale.
double strictDecimal(const QString& text, const char* name)
{
    // The comma is ruled out before the conversion, so "1,5" is rejected whatever DotStrToFloat
    // would make of it, while "1.5" goes through.
    const std::optional<double> v = text.contains(QLatin1Char(',')) ? std::nullopt : DotStrToFloat(text);
    if (!v)
        reject(QStringLiteral("<%1> is no number: \"%2\"").arg(QLatin1String(name), text.left(40)));
    return *v;
}

// Loads the reply into a document of its own, so no parse can disturb another.
void load(pugi::xml_document& doc, const QByteArray& xml)
{
    // Checked before pugixml sees the buffer, so an oversized reply costs no parsing or tree
    // memory.
    if (xml.size() > MaxReplyBytes)
        reject(QStringLiteral("reply of %1 bytes is too large").arg(xml.size()));
    // load_buffer works on its own copy, so the const bytes stay untouched. An empty reply fails
    // as well, since it has no document element.
    const pugi::xml_parse_result r
        = doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default);
    if (!r)
        reject(QStringLiteral("not well-formed XML: %1 at offset %2")
                   .arg(QLatin1String(r.description()))
                   .arg(qint64(r.offset)));
}

// Result must be default-constructible and have an error field. The body reports failure by
// throwing through reject, not by a return value.
template <typename Result, typename Body> Result run(const QByteArray& xml, Body body)
{
    Result result;
    try {
        // Lives inside the try block, so the node handles used by the body end with it; the body
        // has to copy out what the result keeps.
        pugi::xml_document doc;
        load(doc, xml);
        body(doc, result);
    } catch (const Rejected& e) {
        // A new object rather than the half-filled one: items, flags and the cut count gathered
        // before the failure are dropped, which keeps the rule that a rejected reply holds no
        // items.
        Result rejected;
        rejected.error = QString::fromStdString(e.what());
        return rejected;
    }
    return result;
}

// Walks every element in document order, calling enter before its children.
void walk(pugi::xml_document& doc, const XMLNodeProc& enter, const XMLNodeProc& leave = {})
{
    // Exceptions of the callbacks pass through the walk, which keeps no state of its own.
    WalkXMLNodes(doc, leave, enter);
}

} // namespace

// Checks the form by hand before converting, so that text such as "12abc", "1.0" or "0x10" gives
// nullopt instead of a partial or reinterpreted value.
std::optional<int> ReadDecimalInt(const QString& text)
{
    const QString t = text.trimmed();
    // The longest int, "-2147483648", has 11 characters. The limit counts leading zeros too, so a
    // 13-digit "0000000000001" is refused although its value is 1.
    if (t.isEmpty() || t.size() > 12)
        return std::nullopt;
    qsizetype i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    // A sign with no digits after it.
    if (i == t.size())
        return std::nullopt;
    // Compares with ASCII digits, so digits of other scripts are refused.
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k] < u'0' || t[k] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // At most 12 characters fit easily into 64 bits, so it is the range test that decides:
    // "2147483647" passes and "2147483648" gives nullopt.
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// A scene without a readable id or without a name rejects the whole reply, not just that scene.
ScenesReply parseScenesReply(const QByteArray& xml)
{
    return run<ScenesReply>(xml, [](pugi::xml_document& doc, ScenesReply& r) {
        walk(doc, [&r](pugi::xml_node n) {
            if (named(n, "allownewscenes")) {
                r.allownewscenes = true;
            } else if (named(n, "scene")) {
                const Record rec {n, &r.textsCut};
                auto item = std::make_unique<SceneListItem>();
                item->id = rec.requiredInt("id");
                item->name = rec.requiredText("name");
                // Presence alone counts, whatever the element contains.
                item->candelete = rec.has("candelete");
                r.scenes.push_back(std::move(item));
            }
        });
    });
}

// Most fields are optional here and leave the item's or result's defaults in place; an integer
// that is present but unreadable still rejects the reply, except in "enabled".
SceneReply parseSceneReply(const QByteArray& xml)
{
    return run<SceneReply>(xml, [](pugi::xml_document& doc, SceneReply& r) {
        walk(doc, [&r](pugi::xml_node n) {
            const Record rec {n, &r.textsCut};
            if (named(n, "newscene")) {
                r.newscene = true;
                rec.read("id", r.newsceneid);
                rec.read("name", r.newscenename);
            } else if (named(n, "scenedetail")) {
                rec.read("id", r.sceneId);
            } else if (named(n, "command")) {
                auto item = std::make_unique<SceneListItem>();
                // The command is the element's own text, not a child field, and it goes straight
                // into the enabled list without an "enabled" check.
                item->setCommand(fieldText(n, kMaxReplyCommandChars, &r.textsCut));
                item->iscommand = true;
                r.enabled.push_back(std::move(item));
            } else if (named(n, "component")) {
                auto item = std::make_unique<SceneListItem>();
                rec.read("id", item->id);
                rec.read("name", item->name);
                rec.read("type", item->rtype);
                rec.read("options", item->options);
                // The setters are called just for values that are present, so an item without a
                // value is not given a zero by this parser.
                if (auto v = rec.integer("ivalue"))
                    item->setIval(*v);
                // Read as text, not through number, so an overlong value is cut and counted rather
                // than rejected.
                if (auto v = rec.text("fvalue", kMaxReplyNumberChars))
                    item->setFval(ParseFloat(*v));
                if (auto v = rec.integer("rvalue"))
                    item->setRval(*v);
                if (auto v = rec.integer("gvalue"))
                    item->setGval(*v);
                if (auto v = rec.integer("bvalue"))
                    item->setBval(*v);
                // "enabled" 1 puts the part in the scene; any other value offers it as a part
                // to add; without the element the part is not shown at all.
                if (const pugi::xml_node e = rec.child("enabled")) {
                    // Read without integer on purpose of tolerance: text that is no number must
                    // not reject the reply. "1" or " 1 " enables the part, while "0", "yes" or an
                    // overlong text puts it in the disabled list.
                    bool cut = false;
                    const QString t = XMLNodeText(e, kMaxReplyNumberChars, &cut);
                    if (!cut && ReadDecimalInt(t) == 1)
                        r.enabled.push_back(std::move(item));
                    else
                        r.disabled.push_back(std::move(item));
                }
            }
        });
    });
}

// Rebuilds the nesting of COMMAND and COMMANDS elements. For a command A holding a COMMANDS group
// with B inside, A goes into r.commands, the group makes A the parent, B goes into A's subs, and
// leaving the group switches back to r.commands.
CommandsReply parseCommandsReply(const QByteArray& xml)
{
    return run<CommandsReply>(xml, [](pugi::xml_document& doc, CommandsReply& r) {
        // The list that receives the next COMMAND: the top level, or the subs of groupParent.
        SceneItemList* current = &r.commands;
        // The command entered last, cleared when a COMMAND closes. A plain pointer is enough,
        // because the item is owned through a unique_ptr and stays put when its list grows.
        SceneListItem* command = nullptr;
        // The command whose group is open, null at the top level. The parent links of the items
        // serve as the stack for climbing back.
        SceneListItem* groupParent = nullptr;
        auto enter = [&](pugi::xml_node n) {
            if (named(n, "COMMAND")) {
                const Record rec {n, &r.textsCut};
                auto item = std::make_unique<SceneListItem>();
                item->iscommand = true;
                item->parent = groupParent;
                rec.read("CID", item->cid);
                rec.read("DESC", item->name);
                // Has to be read before VALUE, MIN and MAX, since the type decides how those are
                // interpreted.
                rec.read("TYPE", item->rtype);
                if (rec.has("VALUE")) {
                    // Types 2 and 3 take an integer and a decimal, types 4 and 5 take text; for
                    // other types VALUE is ignored. An empty VALUE leaves a numeric item unset
                    // instead of rejecting the reply.
                    if (item->rtype == 2 || item->rtype == 3) {
                        const QString v = *rec.number("VALUE");
                        if (item->rtype == 2 && !v.isEmpty())
                            item->setIval(rec.requiredInt("VALUE"));
                        else if (item->rtype == 3 && !v.isEmpty())
                            item->setFval(strictDecimal(v, "VALUE"));
                    } else if (item->rtype == 4 || item->rtype == 5) {
                        item->setSval(*rec.text("VALUE", kMaxReplyCommandChars));
                    }
                }
                rec.read("CSV", item->svalcvs, kMaxReplyCommandChars);
                for (const char* bound : {"MIN", "MAX"}) {
                    const auto v = rec.number(bound);
                    if (!v || v->isEmpty())
                        continue;
                    const bool isMin = bound[1] == 'I';
                    if (item->rtype == 2)
                        (isMin ? item->ivalmin : item->ivalmax) = rec.requiredInt(bound);
                    else if (item->rtype == 3)
                        (isMin ? item->fvalmin : item->fvalmax) = strictDecimal(*v, bound);
                }
                // Taken before the move, which leaves item null.
                command = item.get();
                current->push_back(std::move(item));
            } else if (named(n, "COMMANDS") && command) {
                // An outermost COMMANDS element arrives while command is still null, so it opens
                // no group and its commands stay at the top level.
                groupParent = command;
                current = &command->subs;
            }
        };
        auto leave = [&](pugi::xml_node n) {
            if (named(n, "COMMAND")) {
                // Without this reset, a COMMANDS element following a closed command would be
                // attached to it.
                command = nullptr;
            } else if (named(n, "COMMANDS") && groupParent) {
                // One level up: the parent of the closing group's command owns the list that was
                // current before, and no parent means the top level.
                groupParent = groupParent->parent;
                current = groupParent ? &groupParent->subs : &r.commands;
            }
        };
        walk(doc, enter, leave);
    });
}

namespace {

// The three ids and the weekday field are compulsory; sunrise and sunset are flags set by
// presence, and the offset, hour and minute keep their defaults when missing.
void readTime(const Record& rec, SchedulerTime& t)
{
    t.sdid = rec.requiredInt("sdid");
    t.action = rec.requiredInt("action");
    t.wday = rec.requiredInt("wday");
    t.sunrise = rec.has("sunrise");
    t.sunset = rec.has("sunset");
    rec.read("diffmin", t.diffmin);
    rec.read("hour", t.hour);
    rec.read("min", t.min);
}

// Everything but the command is required. The fvalue is strict here, so "1,5" rejects the reply,
// whereas the schedule's own fvalue goes through ParseFloat.
void readAction(const Record& rec, SchedulerAction& a)
{
    a.nr = rec.requiredInt("nr");
    a.aid = rec.requiredInt("id");
    a.name = rec.requiredText("name");
    a.color = rec.requiredText("color");
    a.sceneID = rec.requiredInt("sceneID");
    a.componentID = rec.requiredInt("componentID");
    a.ivalue = rec.requiredInt("ivalue");
    a.fvalue = strictDecimal(rec.requiredNumber("fvalue"), "fvalue");
    a.rvalue = rec.requiredInt("rvalue");
    a.gvalue = rec.requiredInt("gvalue");
    a.bvalue = rec.requiredInt("bvalue");
    rec.read("command", a.command, kMaxReplyCommandChars);
}

} // namespace

// Schedules are filled while walking, then the list is finished so that the window finds at least
// one entry. A script step is folded into the component id: componentID -5 with rvalue 2 becomes
// -7, and an rvalue outside 1 to 3 leaves -5 as it is.
SchedulesReply parseSchedulesReply(const QByteArray& xml, SunTimes previous)
{
    // The sun times read before a rejection still count for the next reply.
    SunTimes sun = previous;
    // sun is captured by reference and lives outside the result, because run throws the
    // half-filled result away on a rejection.
    SchedulesReply reply = run<SchedulesReply>(xml, [&sun](pugi::xml_document& doc, SchedulesReply& r) {
        walk(doc, [&](pugi::xml_node n) {
            if (named(n, "addnotallowed")) {
                r.addnotallowed = true;
            } else if (named(n, "sun")) {
                r.sunabled = true;
                r.weeknday = true;
            } else if (named(n, "sunrisetime")) {
                sun.sunrisetime = ownInt(n);
            } else if (named(n, "sunsettime")) {
                sun.sunsettime = ownInt(n);
            } else if (named(n, "schedule")) {
                const Record rec {n, &r.textsCut};
                auto s = std::make_unique<SchedulerListItem>();
                s->nr = rec.requiredInt("nr");
                s->name = rec.requiredText("name");
                rec.read("type", s->stype);
                // The presence of "fromdd" matters as well as its value: it forces enabled to 3,
                // and the "enabled" element is then neither read nor required. Without "fromdd"
                // that element is compulsory.
                const auto fromdd = rec.integer("fromdd");
                if (fromdd) {
                    s->fromdd = *fromdd;
                    s->enabled = 3;
                }
                rec.read("todd", s->todd);
                s->year = rec.requiredInt("year");
                s->month = rec.requiredInt("month");
                s->day = rec.requiredInt("day");
                s->wday = rec.requiredInt("wday");
                s->hour = rec.requiredInt("hour");
                s->minute = rec.requiredInt("minute");
                s->sceneID = rec.requiredInt("sceneID");
                s->componentID = rec.requiredInt("componentID");
                s->ivalue = rec.requiredInt("ivalue");
                s->fvalue = ParseFloat(rec.requiredText("fvalue", kMaxReplyNumberChars));
                s->rvalue = rec.requiredInt("rvalue");
                s->gvalue = rec.requiredInt("gvalue");
                s->bvalue = rec.requiredInt("bvalue");
                if (!fromdd)
                    s->enabled = rec.requiredInt("enabled");
                s->enabledComponent = rec.requiredInt("enabledComponent");
                s->enabledOptions = rec.requiredInt("enabledComponentOptions");
                s->command = rec.requiredText("command", kMaxReplyCommandChars);
                if (const pugi::xml_node times = rec.child("times")) {
                    // Any child element counts as a time, whatever its name; text between the
                    // elements is skipped. Actions below are read the same way.
                    for (pugi::xml_node t = times.first_child(); t; t = t.next_sibling()) {
                        if (t.type() != pugi::node_element)
                            continue;
                        auto time = std::make_unique<SchedulerTime>();
                        readTime(Record {t, &r.textsCut}, *time);
                        s->times.push_back(std::move(time));
                    }
                }
                if (const pugi::xml_node actions = rec.child("actions")) {
                    for (pugi::xml_node a = actions.first_child(); a; a = a.next_sibling()) {
                        if (a.type() != pugi::node_element)
                            continue;
                        auto action = std::make_unique<SchedulerAction>();
                        readAction(Record {a, &r.textsCut}, *action);
                        s->actions.push_back(std::move(action));
                    }
                }
                // Controller-level values as far as the document has given them.
                s->sunenabled = r.sunabled;
                s->weeknday = r.weeknday;
                // Until this reply has given its own times, these are the ones carried over from
                // the previous reply. A sun element placed after a schedule does not change that
                // schedule.
                s->sunsettime = sun.sunsettime;
                s->sunrisetime = sun.sunrisetime;
                // Scripts arrive as -5 with the step in rvalue.
                if (s->componentID == -5 && s->rvalue >= 1 && s->rvalue <= 3)
                    s->componentID = -5 - s->rvalue;
                s->candelete = true;
                r.schedules.push_back(std::move(s));
            }
        });
        // Done after the walk, since "addnotallowed" may come later in the document than the
        // schedules. The first entry alone carries the flag.
        if (!r.schedules.empty()) {
            r.schedules.front()->addnotallowed = r.addnotallowed;
        } else {
            // The window needs the controller-level flags even without any schedule.
            auto placeholder = std::make_unique<SchedulerListItem>();
            // A type of -1 tells the placeholder from an entry read from the reply, which it joins
            // in the same list.
            placeholder->stype = -1;
            placeholder->sunenabled = r.sunabled;
            placeholder->weeknday = r.weeknday;
            placeholder->sunsettime = sun.sunsettime;
            placeholder->sunrisetime = sun.sunrisetime;
            placeholder->addnotallowed = r.addnotallowed;
            r.schedules.push_back(std::move(placeholder));
        }
    });
    // Set outside run so that both outcomes carry the times; a rejected result would otherwise
    // hold zeros and lose the carried-over values.
    reply.sun = sun;
    return reply;
}

// No field is required: a part with missing elements is still listed, with the item's defaults in
// their place.
PartsReply parsePartsReply(const QByteArray& xml)
{
    return run<PartsReply>(xml, [](pugi::xml_document& doc, PartsReply& r) {
        walk(doc, [&r](pugi::xml_node n) {
            if (!named(n, "action"))
                return;
            const Record rec {n, &r.textsCut};
            auto item = std::make_unique<SceneListItem>();
            rec.read("id", item->id);
            rec.read("name", item->name);
            rec.read("options", item->options);
            rec.read("type", item->rtype);
            r.parts.push_back(std::move(item));
        });
    });
}

// As with the parts, missing fields do not reject an alert. The message has a larger cap than the
// other fields, so long texts survive where a name would be cut.
AlertLogReply parseAlertLogReply(const QByteArray& xml)
{
    return run<AlertLogReply>(xml, [](pugi::xml_document& doc, AlertLogReply& r) {
        walk(doc, [&r](pugi::xml_node n) {
            if (!named(n, "alert"))
                return;
            const Record rec {n, &r.textsCut};
            auto item = std::make_unique<AlertLogItem>();
            rec.read("message", item->Message, kMaxReplyMessageChars);
            rec.read("when", item->When);
            rec.read("snapac", item->snapac);
            rec.read("snapshot", item->snapshot);
            rec.read("snapdevice", item->snapdevice);
            r.alerts.push_back(std::move(item));
        });
    });
}

SimulationReply parseSimulationReply(const QByteArray& xml)
{
    // This answer is plain text, not XML, so it has to be caught before run would reject it as
    // malformed. The result counts as read, with an empty error, and access false is what marks
    // the refusal.
    if (xml.startsWith("NO ACCESS")) {
        SimulationReply r;
        r.access = false;
        return r;
    }
    return run<SimulationReply>(xml, [](pugi::xml_document& doc, SimulationReply& r) {
        walk(doc, [&r](pugi::xml_node n) {
            if (named(n, "id")) {
                auto item = std::make_unique<SceneListItem>();
                // The number is the element's own text, so a blank or non-numeric id rejects the
                // whole reply.
                item->id = ownInt(n);
                r.items.push_back(std::move(item));
            } else if (named(n, "readonly")) {
                r.readonly = true;
            } else if (named(n, "status")) {
                // If the element occurs more than once, the last one in document order wins.
                r.status = ownInt(n);
            }
        });
    });
}
