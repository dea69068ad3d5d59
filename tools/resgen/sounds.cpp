// Alert sounds: short bell-like tones, synthesised as sums of decaying partials.
#include "resgen.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace resgen {
namespace {

// Each table entry becomes a sound in three steps: its notes are mixed into a buffer of doubles,
// the mix is scaled to a common peak and packed as 16-bit samples behind a WAV header, and the
// bytes go to a file named after the entry. The sample rate here drives both the synthesis and the
// header, so pitch and duration stay right if it changes.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start; // seconds
    double freq; // Hz
    double length; // seconds
    // Exponential rate: at 5 the note falls to about 37% of its level after 0.2 s.
    double decay; // 1/s
    double level; // 0..1
    bool bell = true; // inharmonic partials of a small bell; else a soft square-ish beep
};

// Notes may overlap, since each is added to what the buffer already holds. Whatever runs past
// total is dropped, and sums may exceed 1 because wav() rescales them.
std::vector<double> render(const std::vector<Note>& notes, double total)
{
    std::vector<double> buf(static_cast<size_t>(total * kRate), 0.0);
    for (const Note& n : notes) {
        const size_t first = static_cast<size_t>(n.start * kRate);
        const size_t count = static_cast<size_t>(n.length * kRate);
        for (size_t i = 0; i < count && first + i < buf.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Ramps of 4 ms in and 20 ms out bring the note from and to silence; an abrupt edge
            // would be heard as a click.
            const double attack = std::min(1.0, t / 0.004);
            const double release = std::min(1.0, (n.length - t) / 0.02);
            const double env = attack * release * std::exp(-n.decay * t) * n.level;
            double s;
            if (n.bell)
                s = std::sin(2 * kPi * n.freq * t)
                    + 0.45 * std::sin(2 * kPi * n.freq * 2.76 * t) * std::exp(-3 * t)
                    + 0.25 * std::sin(2 * kPi * n.freq * 5.40 * t) * std::exp(-6 * t);
            else
                s = std::sin(2 * kPi * n.freq * t) + 0.2 * std::sin(2 * kPi * n.freq * 3 * t);
            buf[first + i] += s * env;
        }
    }
    return buf;
}

// Low byte first, as WAV requires, whatever the byte order of the building machine.
void put16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, uint32_t v)
{
    put16(b, uint16_t(v & 0xffff));
    put16(b, uint16_t(v >> 16));
}

QByteArray wav(const std::vector<double>& samples)
{
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    // The loudest sample lands at 70% of full scale, about 22937, so levels only matter relative
    // to other notes of the same sound. Silence gets gain 0 instead of a division by zero.
    const double gain = peak > 0 ? 0.7 / peak : 0;
    QByteArray data;
    for (double s : samples)
        put16(data, uint16_t(int16_t(std::lround(s * gain * 32767))));
    QByteArray out("RIFF");
    // The RIFF size omits its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36.
    put32(out, uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, uint32_t(data.size()));
    out += data;
    return out;
}

} // namespace

QStringList generateSounds(const QString& outDir)
{
    struct Sound {
        const char* name;
        std::vector<Note> notes;
        // Seconds; must reach the end of the last note, or its fade-out is cut. For doorbell, 0.45
        // + 1.1 = 1.55.
        double total;
    };
    // Names the demo configurations and installers pick from for their alerts.
    const std::vector<Sound> sounds = {
        {"chime", {{0, 880, 1.2, 3, 1}, {0.18, 1318.5, 1.0, 3, 0.8}}, 1.2},
        {"doorbell", {{0, 659.3, 0.9, 2.5, 1}, {0.45, 523.3, 1.1, 2.5, 1}}, 1.55},
        {"ding", {{0, 1568, 0.8, 5, 1}}, 0.8},
        {"notify", {{0, 1046.5, 0.35, 8, 1}, {0.12, 1568, 0.5, 7, 0.8}}, 0.62},
        {"alarm",
            {{0, 988, 0.16, 1, 1, false}, {0.22, 740, 0.16, 1, 1, false}, {0.44, 988, 0.16, 1, 1, false},
                {0.66, 740, 0.16, 1, 1, false}, {0.88, 988, 0.16, 1, 1, false},
                {1.10, 740, 0.16, 1, 1, false}},
            1.3},
        {"beep", {{0, 1200, 0.15, 2, 1, false}}, 0.18},
        {"warning",
            {{0, 784, 0.22, 2, 1, false}, {0.3, 784, 0.22, 2, 1, false}, {0.6, 587.3, 0.45, 2, 1, false}},
            1.08},
        {"welcome", {{0, 523.3, 0.9, 3, 0.9}, {0.14, 659.3, 0.9, 3, 0.9}, {0.28, 784, 1.1, 3, 1}}, 1.4},
    };
    QStringList problems;
    QDir().mkpath(outDir);
    for (const Sound& s : sounds) {
        const QString path = outDir + QLatin1Char('/') + QLatin1String(s.name) + QStringLiteral(".wav");
        // A failed write is recorded and the remaining sounds are still generated.
        if (!writeIfChanged(path, wav(render(s.notes, s.total))))
            problems << path + ": cannot be written";
    }
    return problems;
}

} // namespace resgen
