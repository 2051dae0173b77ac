/*
 * Gives a registration function C linkage and default symbol visibility, so it is exported.
 */
#pragma once

#define VMK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
