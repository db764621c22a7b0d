#pragma once
// The AES Dolby units' tests use the network panels' test helpers.
#include "../netpanelcheck.h"
#include "panels/network/dolby/aesparts.h"

namespace aes_test {
using namespace net_test;
} // namespace aes_test
