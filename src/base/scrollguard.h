#pragma once
// A tap on a cell just after its list scrolled belongs to the scroll (a finger stopping a glide),
// not to the cell. The scrolling areas mark the guard, the cells ask it; whoever owns both keeps
// one and hands it to them.
#include <QtGlobal>

class TScrollGuard {
public:
    // How long after the last mark taps are ignored.
    static constexpr qint64 kQuietMs = 400;

    // A scroll now, on the program's clock.
    void mark();
    // A mark less than kQuietMs ago on the clock in force.
    bool scrolledRecently() const;

private:
    // A mark counts only on the clock it was made on: a test's clock, gone or not, says nothing
    // about another one's.
    quint64 clockId_ = 0; // 0: no scroll yet
    qint64 at_ = 0;
};
