#pragma once
// The test controller as the link tests meet it: a request no test scripted is answered with
// "ok:" and its path, so a test sees which reply reached which request.
#include "support/testcontroller.h"

class LinkDevice : public TestController {
public:
    explicit LinkDevice(linktest::KeyCertPtr cert = {})
        : TestController(std::move(cert))
    {
        answer = [](const QString& path, const QString&) { return "ok:" + path.toUtf8(); };
    }
};
