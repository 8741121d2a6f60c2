/*
 * Defines the export mark, which gives default visibility while the library itself is built.
 */
#pragma once

#if defined(VISTREL_BUILD)
#define VISTREL_API __attribute__((visibility("default")))
#else
#define VISTREL_API
#endif
