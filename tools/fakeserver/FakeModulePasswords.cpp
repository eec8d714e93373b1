#include "fakeserver/FakeHxOracle.h"

void FakeInstallPasswords(TFakeHxOracle&)
{
}
