#pragma once

#include <string>
#include <vector>

// What the engine is to run: where it finds its assets, the ICU data and the
// application module, and what the module's entry receives. The paths go to the
// engine as they are; the engine resolves relative ones.
struct EngineProject
{
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring aotLibraryPath;
    std::string entrypoint;
    std::vector<std::string> entrypointArguments;

    // The project for a data folder: "<folder>\canopy_assets", "<folder>\icudtl.dat",
    // "<folder>\app.so"; the default entry; no arguments.
    static EngineProject forDataFolder(const std::wstring &dataFolder);
};
