#include "game/services/AnalyticsServicesHost.h"
