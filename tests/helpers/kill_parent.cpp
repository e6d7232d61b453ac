// A host program for the host entry's tests: leaves the machine in disorder (keyboard line
// masked, graphic charger on) and kills the interpreter that started it.
#include <csignal>
#include <string>
#include <unistd.h>

#include "platform/io.h"
#include "platform/machine_dir.h"

int main() {
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) return 100;
  io::Out(0x02, static_cast<uint8_t>(io::In(0x02) | 0x02));
  io::Out(0x7C, 0x80);
  kill(getppid(), SIGKILL);
  return 0;
}
