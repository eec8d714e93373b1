#include "fakeserver/FakeHxOracle.h"

void FakeInstallMetadata(TFakeHxOracle&)
{
}
