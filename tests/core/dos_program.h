// A fresh program on a fresh machine whose drive A: lies over a temporary host directory:
// DOS started, the bus with only its static rows in vector 40h, no window system.
#pragma once
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/ivt.h"
#include "tests/platform/dos_fixture.h"

class DosProgram : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ivt::ResetThunks();
    ResetMessageBus();
    winsys::Install({});
    InstallServiceVector(CoreDispatch);
  }
};
