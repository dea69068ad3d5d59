#pragma once
// A window's connections to the results it waits for: one per signal, as the window asked last.
// They end when the window drops them, when it asks again, or when it dies.
#include <QMetaMethod>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

class TResultLinks {
public:
    explicit TResultLinks(QObject* owner)
        : owner_(owner)
    {
    }
    TResultLinks(const TResultLinks&) = delete;
    TResultLinks& operator=(const TResultLinks&) = delete;
    ~TResultLinks() { clear(); }

    // Calls f on the owner's thread for every emission of signal, in place of what it called before.
    template <class Sender, class Signal, class F> void set(Sender* sender, Signal signal, F&& f)
    {
        const QMetaMethod m = QMetaMethod::fromSignal(signal);
        dropMethod(sender, m);
        links_.push_back({sender, m, QObject::connect(sender, signal, owner_, std::forward<F>(f))});
    }
    template <class Sender, class Signal> void drop(Sender* sender, Signal signal)
    {
        dropMethod(sender, QMetaMethod::fromSignal(signal));
    }
    void clear()
    {
        for (const Link& l : links_)
            QObject::disconnect(l.connection);
        links_.clear();
    }

private:
    struct Link {
        QPointer<QObject> sender;
        QMetaMethod signal;
        QMetaObject::Connection connection;
    };
    void dropMethod(QObject* sender, const QMetaMethod& m)
    {
        std::erase_if(links_, [&](const Link& l) {
            if (l.sender != sender || l.signal != m)
                return false;
            QObject::disconnect(l.connection);
            return true;
        });
    }

    QObject* owner_;
    std::vector<Link> links_;
};
