#pragma once
// The cell pop-ups of one page interface: one form per pop-up kind, made on first use and kept,
// so a tap on another cell of the same kind takes over the form that is open. The forms show in
// the dialogs' sub-window layer and send through the controller's values; both outlive the forms.
#include <QObject>

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

class IzarvoDeviceValues;
class IzarvoDialogs;
class TzarvoTheme;

// What a pop-up form is handed when it is made.
struct TCellPopupServices {
    IzarvoDialogs& dialogs;
    IzarvoDeviceValues& values;
    const TzarvoTheme& theme;
};

class TCellPopups {
public:
    explicit TCellPopups(const TCellPopupServices& services);
    ~TCellPopups();
    TCellPopups(const TCellPopups&) = delete;
    TCellPopups& operator=(const TCellPopups&) = delete;

    // The form of a kind when one was made.
    template <typename T> T* existing() const
    {
        const auto it = forms_.find(std::type_index(typeid(T)));
        return it == forms_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // The form of a kind, made on first use.
    template <typename T> T& get()
    {
        if (T* form = existing<T>())
            return *form;
        auto made = std::make_unique<T>(services_);
        T& form = *made;
        forms_.emplace(std::type_index(typeid(T)), std::move(made));
        return form;
    }
    // Frees every form, closing what is shown: before the controller goes, and tests between cases.
    void clear();

private:
    TCellPopupServices services_;
    std::map<std::type_index, std::unique_ptr<QObject>> forms_;
};
