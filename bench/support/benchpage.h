#pragma once
// A configuration of one page for the benchmarks that build cells: a root, the page (number 1)
// and its section, to which the cells are added.
#include "model/pagecomponent.h"

#include <memory>

struct BenchPage {
    std::unique_ptr<TzarvoPageComponent> root;
    TzarvoPageComponent* node = nullptr;
    BenchPage()
    {
        root = std::make_unique<TzarvoPageComponent>();
        root->setComponentType(QStringLiteral("page"));
        TzarvoPageComponent* rootSection = root->addChild({QStringLiteral("section")});
        node = rootSection->addChild(
            {QStringLiteral("page"), QStringLiteral("Bench"), {}, {}, QStringLiteral("1")});
        node->addChild({QStringLiteral("section")});
    }
    TzarvoPageComponent* add(
        const QString& type, const QString& status, const QString& extra, const QString& value = {})
    {
        return node->getSection(0)->addChild({type, type, status, {}, value, extra});
    }
};
