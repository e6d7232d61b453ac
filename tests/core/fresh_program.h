// A fresh program on a fresh machine: the bus with only its static rows, published in vector
// 40h, an empty queue, and none of the window system's or device layer's calls installed.
#pragma once
#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/ivt.h"
#include "platform/machine.h"

// The program's start on the machine that is attached now.
inline void StartFreshProgram() {
  ivt::ResetThunks();
  ResetMessageBus();
  ResetMainLoop();
  winsys::Install({});
  InstallServiceVector(CoreDispatch);
}

class FreshProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    StartFreshProgram();
  }
};
