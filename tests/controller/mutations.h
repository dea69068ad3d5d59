#pragma once
// Damaged copies of a well-formed input, for the readers that must refuse them cleanly: cut short
// at spread-out lengths, bytes overwritten with values that mean something to a reader, runs
// dropped or repeated. The same seed gives the same copies.
#include <QByteArray>
#include <QString>

#include <random>
#include <vector>

struct Mutation {
    QString what;
    QByteArray bytes;
};

inline std::vector<Mutation> Mutations(const QByteArray& good, int count, unsigned seed = 20261217u)
{
    std::vector<Mutation> out;
    const qsizetype n = good.size();
    if (n == 0 || count <= 0)
        return out;
    std::mt19937 rng(seed);
    auto below = [&rng](qsizetype limit) {
        return qsizetype(std::uniform_int_distribution<qint64>(0, qint64(limit) - 1)(rng));
    };
    // Type bytes of the typed-value stream, length bytes, XML markup and digits.
    static const char kBytes[] = {'\x00', '\x01', '\x04', '\x06', '\x0c', '\x12', '\x14', '\x7f', '\x80',
        '\xff', '<', '>', '/', '&', '"', '=', '0', '9', '-', '\n'};
    const int cuts = count / 4;
    for (int i = 0; i < cuts; ++i) {
        const qsizetype len = n * i / cuts;
        out.push_back({QStringLiteral("first %1 bytes").arg(len), good.left(len)});
    }
    while (int(out.size()) < count) {
        QByteArray bad = good;
        const qsizetype at = below(n);
        switch (below(3)) {
        case 0: {
            const qsizetype k = std::min<qsizetype>(1 + below(4), n - at);
            for (qsizetype j = 0; j < k; ++j)
                bad[at + j] = below(2) ? kBytes[below(sizeof kBytes)] : char(below(256));
            out.push_back({QStringLiteral("%1 bytes overwritten at %2").arg(k).arg(at), bad});
            break;
        }
        case 1: {
            const qsizetype k = 1 + below(16);
            bad.remove(at, k);
            out.push_back({QStringLiteral("%1 bytes dropped at %2").arg(k).arg(at), bad});
            break;
        }
        default: {
            const qsizetype k = std::min<qsizetype>(1 + below(64), n - at);
            bad.insert(at, good.mid(at, k));
            out.push_back({QStringLiteral("%1 bytes repeated at %2").arg(k).arg(at), bad});
            break;
        }
        }
    }
    return out;
}
