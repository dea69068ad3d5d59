#pragma once
// Values the link must share with the controllers, the relay service and the maker's web
// service. They live here, in one place, with their defaults; the app makes one set at its start
// and hands it to what it makes (the controller object, which hands it on to its connectors and
// calls); a test makes its own.
#include <QProcessEnvironment>
#include <QString>

#include <array>
#include <cstdint>

struct TLinkConfig {
    // Issuer (one-line distinguished name, OpenSSL's oneline form) of the maker's certificate
    // authority, and the one certificate fingerprint accepted from it (colon-separated upper-case
    // SHA-256, 95 characters). Empty pin: nothing of that issuer is accepted.
    QString makerIssuer = QStringLiteral("/C=DE/O=zarvo/CN=zarvo Device CA");
    QString makerPinnedFingerprint;

    // Validation code of a certificate: sum of byte[i] * weight[i], xor constant, mod 10000000.
    std::array<std::uint32_t, 32> mvcWeights = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59,
        61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131, 137};
    std::uint32_t mvcConstant = 0x5A3C96E1u;

    // One character before and after the hash counter in the relay hash input.
    char relayMarker = '$';

    // Base address of the maker's web service, without a trailing "/".
    QString webServiceBase = QStringLiteral("https://service.zarvo.invalid");
    // Base address of the maker's account portal (linking a player account), with a trailing "/".
    QString accountPortalBase = QStringLiteral("https://portal.zarvo.invalid/");
    // Address of the maker's support forum, named at the end of the too-many-attempts warning;
    // empty: none is known and the warning leaves it out.
    QString supportForumAddress;
    // Extra trust anchors (PEM file) for web-service and HTTPS calls; empty: system store only.
    QString httpsCaFile;

    // Time-outs of the link, in milliseconds.
    int connectTimeoutMs = 2500;
    // Wait for a reply (one-shot header, persistent start, a persistent request in flight).
    int replyTimeoutMs = 30000;
    // A persistent exchange as a whole (a reply, a status block), from its start to its end,
    // however the bytes trickle in.
    int exchangeTimeoutMs = 60000;
    // HTTP calls: connect and each read.
    int httpTimeoutMs = 15000;
    // An HTTP call with its redirects, up to the last reply's header.
    int httpCallDeadlineMs = 30000;
    // A body may take, beyond the time above, its length at this rate.
    int minTransferBytesPerSecond = 32 * 1024;
    // Each answer of the relay to the hello.
    int relayTimeoutMs = 10000;

    // Upper bounds for what a peer may make us allocate.
    int maxBodyBytes = 64 * 1024 * 1024;
    int maxPendingTextBytes = 64 * 1024 * 1024;
    int maxRedirects = 5;
};

// The defaults with what the environment sets: ZARVO_WEBSERVICE_BASE, ZARVO_PORTAL_BASE,
// ZARVO_SUPPORT_ADDRESS (an empty variable changes nothing).
TLinkConfig LinkConfigFromEnvironment(const QProcessEnvironment& env);
