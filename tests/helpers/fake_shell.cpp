// A stand-in for the shell in the interpreter's tests. Each run notes its arguments, the
// memory switch 8 that the run before left and how often its globals saw a start in
// A:\RUNS.TXT, raises switch 8 by one, then does what the first line of A:\PLAN.TXT says
// (the line is taken out). Like the shell, every start but a failed one ("exit 1") empties
// NVR.BAT in the current directory first.
//   exit N       ends with exit code N
//   launch       writes NVR.BAT in the current directory (a note, then "navora.bat R"), ends with 0
//   signal       leaves the machine in disorder (keyboard line masked, graphic charger on,
//                kanji generator in dot mode, a procedure in vector 60h) and dies by SIGKILL
//   reset        resets the machine through port F0h
//   button       presses the front end's reset button and reaches a safe point
//   exec PATH    runs PATH through EXEC and ends with its return code
//   system LINE  runs LINE through the interpreter and ends with its exit code
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/io.h"
#include "platform/ivt.h"
#include "platform/machine_dir.h"
#include "platform/memory_switch.h"
#include "platform/reset.h"

namespace {

int g_starts = 0;

std::string ReadFile(const char* path) {
  std::string s;
  uint16_t h = 0, got = 0;
  if (dos::Open(path, dos::kOpenRead, &h) != dos::kOk) return s;
  char buf[512];
  while (dos::Read(h, buf, sizeof buf, &got) == dos::kOk && got > 0) s.append(buf, got);
  dos::Close(h);
  return s;
}

void WriteFile(const char* path, const std::string& text, bool append) {
  uint16_t h = 0, done = 0;
  uint32_t pos = 0;
  if (append && dos::Open(path, dos::kOpenWrite, &h) == dos::kOk)
    dos::Seek(h, dos::kSeekEnd, 0, &pos);
  else if (dos::Create(path, 0, &h) != dos::kOk)
    return;
  dos::Write(h, text.data(), static_cast<uint16_t>(text.size()), &done);
  dos::Close(h);
}

void Procedure(cpu::Regs&) {}

}  // namespace

int main(int argc, char** argv) {
  ++g_starts;
  machine_dir::Config config;
  std::string error;
  if (!machine_dir::Attach(&config, &error)) return 100;
  dos::StartProgram();
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
  const uint8_t sw8 = bios::ReadMemorySwitch(8);
  WriteFile("A:\\RUNS.TXT",
            "args=" + args + " sw8=" + std::to_string(sw8) + " starts=" + std::to_string(g_starts) + "\r\n", true);
  bios::WriteMemorySwitch(8, static_cast<uint8_t>(sw8 + 1));

  std::string plan = ReadFile("A:\\PLAN.TXT");
  const size_t eol = plan.find("\r\n");
  const std::string step = plan.substr(0, eol);
  WriteFile("A:\\PLAN.TXT", eol == std::string::npos ? "" : plan.substr(eol + 2), false);
  const std::string rest = step.find(' ') == std::string::npos ? "" : step.substr(step.find(' ') + 1);
  if (step != "exit 1") WriteFile("NVR.BAT", "", false);

  if (step.rfind("exit", 0) == 0) dos::Exit(static_cast<uint8_t>(std::stoi(rest)));
  if (step == "launch") {
    WriteFile("NVR.BAT", "echo off\r\nCOMMAND.COM /c NOTE A:\\NOTE.TXT launched\r\nnavora.bat R\r\n", false);
    dos::Exit(0);
  }
  if (step == "signal") {
    io::Out(0x02, static_cast<uint8_t>(io::In(0x02) | 0x02));
    io::Out(0x7C, 0x80);
    io::Out(0x68, 0x0B);
    dos::SetVector(0x60, ivt::MakeThunk(Procedure));
    std::raise(SIGKILL);
  }
  if (step == "reset") io::Out(0xF0, 0);
  if (step == "button") {
    machine::PressResetButton();
    cpu::SafePoint();
    dos::Exit(97);
  }
  if (step.rfind("exec", 0) == 0) {
    if (dos::Exec(rest, "") != dos::kOk) dos::Exit(99);
    dos::Exit(static_cast<uint8_t>(dos::ReturnCode() & 0xFF));
  }
  if (step.rfind("system", 0) == 0) dos::Exit(static_cast<uint8_t>(crt::System(rest)));
  dos::Exit(98);
}
