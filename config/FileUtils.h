#pragma once

// The shared helpers for files: where they live and the name lists kept in the settings file.
#include "PathFinder.h"
#include "StringTable.h"
