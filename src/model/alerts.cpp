/*
 * Writes alert definitions as typed values, reads them back and compares them. TzarvoAlerts
 * handles opt1 and the list around the records and leaves each record to TzarvoAlert. Writer and
 * reader must keep the same field order, because nothing in the stream names a field. lastDone
 * takes no part in saving or comparing.
 */
#include "model/alerts.h"

#include "base/typedvalue.h"

namespace {

// A cache holds as many alerts as its bytes allow; this caps what a damaged one can ask for.
constexpr int kMaxAlerts = 100'000;

} // namespace

void TzarvoAlert::SaveToWriter(TValueWriter& w) const
{
    w.WriteString(QStringLiteral("v1"));
    w.WriteInteger(ServiceID);
    w.WriteString(Name);
    w.WriteString(Message);
    w.WriteInteger(gotoPage);
    w.WriteString(Action);
    w.WriteString(Sound);
    w.WriteInteger(maxEvery);
}

void TzarvoAlert::LoadFromReader(TValueReader& r)
{
    // Older records start directly with the integer ServiceID, so a string in first place marks a
    // versioned one. NextValue only looks ahead; ReadString consumes the text.
    const bool versioned = r.NextValue() == TValueType::String;
    if (versioned && r.ReadString() != QLatin1String("v1"))
        throw ZarvoReadError("unsupported version");
    ServiceID = r.ReadInteger();
    Name = r.ReadString();
    Message = r.ReadString();
    gotoPage = r.ReadInteger();
    Action = r.ReadString();
    Sound = r.ReadString();
    // Older records end with Sound, so reading on would run past the record. Their -1 means no
    // repeat limit.
    maxEvery = versioned ? r.ReadInteger() : -1;
}

bool TzarvoAlert::sameDefinition(const TzarvoAlert& o) const
{
    return ServiceID == o.ServiceID && Name == o.Name && Message == o.Message && gotoPage == o.gotoPage
        && Action == o.Action && Sound == o.Sound && maxEvery == o.maxEvery;
}

TzarvoAlert* TzarvoAlerts::FindAlert(int aid) const
{
    for (const auto& a : alerts)
        if (a->ServiceID == aid)
            return a.get();
    return nullptr;
}

bool TzarvoAlerts::sameDefinitions(const TzarvoAlerts& o) const
{
    if (opt1 != o.opt1 || alerts.size() != o.alerts.size())
        return false;
    // Alerts are compared by position, so the same ones in another order count as different. The
    // equal sizes checked above keep the index valid in both lists.
    for (size_t i = 0; i < alerts.size(); ++i)
        if (!alerts[i]->sameDefinition(*o.alerts[i]))
            return false;
    return true;
}

void TzarvoAlerts::SaveToWriter(TValueWriter& w) const
{
    w.WriteInteger(opt1);
    w.WriteListBegin();
    for (const auto& a : alerts)
        a->SaveToWriter(w);
    w.WriteListEnd();
}

void TzarvoAlerts::LoadFromReader(TValueReader& r)
{
    opt1 = r.ReadInteger();
    // Records are added behind alerts already present, while opt1 is replaced.
    r.ReadListBegin();
    while (!r.EndOfList()) {
        if (alerts.size() >= size_t(kMaxAlerts))
            throw ZarvoReadError("Invalid alerts file: too many alerts");
        // The alert joins the list only once it is read whole; if reading throws, the half-filled
        // one is freed.
        auto a = std::make_unique<TzarvoAlert>();
        a->LoadFromReader(r);
        alerts.push_back(std::move(a));
    }
    r.ReadListEnd();
}

QByteArray TzarvoAlerts::SaveToBytes() const
{
    QByteArray out;
    TValueWriter w(out);
    SaveToWriter(w);
    return out;
}

bool TzarvoAlerts::SaveToFile(const QString& fn) const
{
    return WriteTypedValueFile(fn, SaveToBytes());
}

void TzarvoAlerts::LoadFromBytes(const QByteArray& values)
{
    TValueReader r(values);
    LoadFromReader(r);
}

bool TzarvoAlerts::LoadFromFile(const QString& fn, QString* error)
{
    return LoadTypedValueFile(fn, error, [this](const QByteArray& v) { LoadFromBytes(v); });
}

int AlertRepeatLimitSeconds(int maxEvery)
{
    switch (maxEvery) {
    case 1:
        return 60;
    case 2:
        return 300;
    case 3:
        return 900;
    case 4:
        return 3600;
    case 5:
        return 10800;
    default:
        // Code 6 and anything above give one day, so 42 gives 86400; 0 and negative codes give 0.
        return maxEvery > 0 ? 86400 : 0;
    }
}
