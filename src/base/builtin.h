#pragma once
// Built-in resources: every named resource is stored at ":/rc/" + its name. Names compare
// without case ("DEMO3SV" finds "Demo3sv").
#include <QByteArray>
#include <QString>

#include <optional>

std::optional<QByteArray> BuiltinResource(const QString& name);
bool BuiltinResourceExists(const QString& name);
