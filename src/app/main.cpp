// Process start: picks the front door and the platform.
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/windows/windows_services.h"
#endif

#include "app/desktop.h"
#include "app/serve.h"
#include "app/cli.h"

#ifdef _WIN32
namespace {
// The arguments as UTF-8 from the wide command line, whatever the process code page is.
std::vector<std::string> wide_arguments() {
  std::vector<std::string> out;
  int n = 0;
  if (wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n)) {
    for (int i = 0; i < n; ++i) out.push_back(halvex::platform::windows_impl::narrow(w[i]));
    LocalFree(w);
  }
  return out;
}

// Russian texts must read right in cmd and PowerShell; the GUI executable given a subcommand
// from a console writes to that console. The console's own code pages are given back at exit:
// they belong to the shell we were started from.
UINT g_console_out_cp = 0, g_console_in_cp = 0;

void restore_console() {
  if (g_console_out_cp) SetConsoleOutputCP(g_console_out_cp);
  if (g_console_in_cp) SetConsoleCP(g_console_in_cp);
}

void prepare_console(bool has_arguments) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && has_arguments && AttachConsole(ATTACH_PARENT_PROCESS)) {
    (void)std::freopen("CONOUT$", "w", stdout);
    (void)std::freopen("CONOUT$", "w", stderr);
  }
  g_console_out_cp = GetConsoleOutputCP();  // 0: no console
  g_console_in_cp = GetConsoleCP();
  if (!g_console_out_cp) return;
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  std::atexit(restore_console);
}
}  // namespace
#endif

int main(int argc, char** argv) {
  using namespace halvex;
#ifdef _WIN32
  std::vector<std::string> utf8_args = wide_arguments();
  std::vector<char*> utf8_argv;
  for (auto& a : utf8_args) utf8_argv.push_back(a.data());
  utf8_argv.push_back(nullptr);
  if (!utf8_args.empty()) {
    argc = static_cast<int>(utf8_args.size());
    argv = utf8_argv.data();
  }
  prepare_console(argc > 1);
#endif
  auto opts = parse_cli(argc, argv);
  if (!opts) {
    std::cerr << "halvex: " << opts.error() << "\n\n" << usage_text();
    return 2;
  }
  if (opts->help) {
    std::cout << usage_text();
    return 0;
  }
  if (opts->version) {
    std::cout << "halvex " << kVersion << '\n';
    return 0;
  }
  const auto& pos = opts->positional;
  std::string door = pos.empty() ? "" : pos[0];
  if (door == "commands") return run_commands(std::cout);

  auto platform = platform::make_platform(opts->platform);
  if (!platform) {
    std::cerr << "halvex: " << platform.error() << '\n';
    return 2;
  }
  auto& p = **platform;
  if (door == "call") {
    if (pos.size() < 2 || pos.size() > 3) {
      std::cerr << "halvex: usage: halvex call COMMAND [JSON]\n";
      return 2;
    }
    return run_call(p, pos[1], pos.size() == 3 ? pos[2] : "", std::cout, std::cerr);
  }
  if (door == "batch") return run_batch(p, std::cin, std::cout);
  if (door == "serve") return run_serve(p, opts->port.value_or(0));
  if (door.empty()) return run_desktop(p, argc, argv);
  std::cerr << "halvex: unknown command " << door << "\n\n" << usage_text();
  return 2;
}
