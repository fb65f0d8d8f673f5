#pragma once
#include "brivane_fst_shim.h"
