/*
 * Gives the engine's exported types default visibility on either side of the library.
 */
#pragma once

#if defined(VMK_ENGINE_LIBRARY)
#define VMK_ENGINE_EXPORT __attribute__((visibility("default")))
#else
#define VMK_ENGINE_EXPORT __attribute__((visibility("default")))
#endif
