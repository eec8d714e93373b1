#include "fakeserver/FakeHxOracle.h"

void FakeInstallExchange(TFakeHxOracle&)
{
}
