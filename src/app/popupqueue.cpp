/*
 * Keeps pop-ups in showing order and tells the caller which id to show next; it draws nothing
 * itself.
 */
#include "app/popupqueue.h"

TPopupQueue::Added TPopupQueue::add(TPopupRec rec, bool ontop)
{
    rec.id = ++popupc_;
    const int id = rec.id;
    if (ontop)
        recs_.push_front(std::move(rec));
    else
        recs_.push_back(std::move(rec));
    // An ordinary pop-up waits while another is visible; an ontop one takes over at once.
    if (!ontop && layerVisible_)
        return {id, false};
    current_ = id;
    layerVisible_ = true;
    return {id, true};
}

std::optional<int> TPopupQueue::close(int nr)
{
    layerVisible_ = false;
    if (current_ == nr)
        current_.reset();
    // With 3 put on top of 1 and 2, close(3) returns 1. An unknown id removes nothing and the
    // front is returned again.
    recs_.remove_if([nr](const TPopupRec& r) { return r.id == nr; });
    if (recs_.empty())
        return std::nullopt;
    current_ = recs_.front().id;
    layerVisible_ = true;
    return recs_.front().id;
}

void TPopupQueue::setShown(int id)
{
    current_ = id;
    layerVisible_ = true;
}

const TPopupRec* TPopupQueue::current() const
{
    return current_ ? find(*current_) : nullptr;
}

const TPopupRec* TPopupQueue::find(int id) const
{
    for (const auto& r : recs_)
        if (r.id == id)
            return &r;
    return nullptr;
}
