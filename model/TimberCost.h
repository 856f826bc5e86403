#pragma once

// The calculation model in one include: rates and volumes with their valuation, the rate
// adjustment coefficient, the species line, the cut record, and the rate files.
#include "model/CostItem.h"
#include "model/Cut.h"
#include "model/SpicesItem.h"
#include "model/TaxesDiscount.h"
#include "model/TaxesRankStore.h"
#include "model/TaxesStore.h"
