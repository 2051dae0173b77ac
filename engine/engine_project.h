#pragma once

#include "engine/engine_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the engine is to run: where it finds its assets, the ICU data and the
// application module, and what the module's entry receives.
struct VMK_ENGINE_EXPORT EngineProject
{
    QString assetsPath;
    QString icuDataPath;
    QString aotLibraryPath;
    QByteArray entrypoint;
    QList<QByteArray> entrypointArguments;

    // The project for a data folder: "<folder>/canopy_assets", "<folder>/icudtl.dat",
    // "<folder>/app.so"; the default entry; no arguments.
    static EngineProject forDataFolder(const QString &dataFolder);
};
