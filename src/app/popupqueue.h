#pragma once
// The queue of in-window dialogs: one is shown at a time; dialogs asked "on top" go in front
// of the shown one, which comes back when they close (last in, first out).
#include "base/types.h"

#include <QString>

#include <list>
#include <optional>

struct TPopupRec {
    QString lb; // big title
    QString l1; // first text, bold
    QString l2; // second text
    QString b1, b2; // button captions; empty hides the button
    TNProc bp1, bp2;
    int id = 0;
    QString pin; // not empty: a PIN entry
};

class TPopupQueue {
public:
    // Queues rec under a new number. The answer says whether the dialog is to be presented now
    // (on top, or nothing shown) or waits its turn.
    struct Added {
        int id = 0;
        bool present = false;
    };
    Added add(TPopupRec rec, bool ontop);

    // Takes dialog nr out (nothing when it is not queued) and hides the layer; then the first
    // queued dialog, if any, is the one to present.
    std::optional<int> close(int nr);

    // Marks the first queued dialog as shown again (after a close or a re-layout).
    void setShown(int id);

    bool layerVisible() const { return layerVisible_; }
    const TPopupRec* current() const;
    const TPopupRec* find(int id) const;
    bool contains(int id) const { return find(id) != nullptr; }
    bool empty() const { return recs_.empty(); }
    int size() const { return static_cast<int>(recs_.size()); }
    int lastId() const { return popupc_; }
    const std::list<TPopupRec>& records() const { return recs_; }

private:
    std::list<TPopupRec> recs_;
    int popupc_ = 0;
    std::optional<int> current_;
    bool layerVisible_ = false;
};
