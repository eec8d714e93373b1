#include "fakeserver/FakeHxOracle.h"

void FakeInstallMessages(TFakeHxOracle&)
{
}
