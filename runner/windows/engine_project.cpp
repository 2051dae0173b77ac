/*
 * Builds an engine project whose asset, ICU data and module paths all sit under one data folder.
 */
#include "engine_project.h"

EngineProject EngineProject::forDataFolder(const std::wstring &dataFolder)
{
    EngineProject project;
    project.assetsPath = dataFolder + L"\\canopy_assets";
    project.icuDataPath = dataFolder + L"\\icudtl.dat";
    project.aotLibraryPath = dataFolder + L"\\app.so";
    return project;
}
