#pragma once
// The provider interfaces live with the companion link that serves them.
#include "OrvantaMCPService/BuildRunDetailsProviding.h"
