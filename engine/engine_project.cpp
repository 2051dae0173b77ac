/*
 * Builds a project whose three paths sit directly inside the given folder; entrypoint and
 * arguments stay empty.
 */
#include "engine/engine_project.h"

EngineProject EngineProject::forDataFolder(const QString &dataFolder)
{
    EngineProject project;
    project.assetsPath = dataFolder + QStringLiteral("/canopy_assets");
    project.icuDataPath = dataFolder + QStringLiteral("/icudtl.dat");
    project.aotLibraryPath = dataFolder + QStringLiteral("/app.so");
    return project;
}
