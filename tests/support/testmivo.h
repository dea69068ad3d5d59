#pragma once
// A controller object for tests that ask nothing of its dialogs: its warnings and questions go to
// a double of its own, which answers no (ownDialogs shows what was asked); it sets a theme of its
// own (ownTheme).
#include "base/languages.h"
#include "controller/mivo.h"
#include "model/theme.h"
#include "support/fakedialogs.h"

// Made before the controller object, which is handed them.
struct TOwnDialogs {
    TFakeDialogs ownDialogs;
    // No table loaded: texts are their keys.
    TzarvoLanguages ownWords;
    TzarvoTheme ownTheme;
};

class TTestMivo : public TOwnDialogs, public TMivo {
public:
    // linkConfig: what the controller object's web calls go by (the factories' own objects are
    // made by whoever made the factories).
    explicit TTestMivo(QObject* owner, ConnectorFactory connectors = {}, WebCallFactory webCalls = {},
        const TLinkConfig& linkConfig = {})
        : TMivo(owner, {ownDialogs, ownDialogs}, ownWords, linkConfig, ownTheme, std::move(connectors),
            std::move(webCalls))
    {
    }
};
