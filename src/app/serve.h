#pragma once
// Serve mode: the interface and the commands over loopback HTTP for any browser.
#include <functional>
#include <memory>
#include <string>

#include "lib/context.h"
#include "lib/result.h"
#include "platform/platform.h"

namespace halvex {

// A per-run secret: 32 bytes from the system's CSPRNG as 43 URL-safe base64 characters.
std::string random_token();

class ServeServer {
 public:
  // An empty token draws a random one.
  explicit ServeServer(platform::Platform& p, std::string token = {});
  ~ServeServer();
  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;

  // Binds 127.0.0.1 (port 0: any free port) and returns the port.
  Result<int> bind(int port);
  // Answers requests until stop(); call after bind().
  void run();
  // From any thread: ends the event streams, then the listener.
  void stop();

  int port() const;
  const std::string& token() const;
  // The address to open, token in the fragment (never sent to the server by the browser).
  std::string url() const;
  // Where commands' events go; they fan out to every connected event stream.
  Emitter& events();

  // Answers the shell's own calls ("__pick_folder", "__open_external") when the server backs an
  // application window; without it they are unknown commands. Set before run().
  using NativeCalls = std::function<Result<Json>(const std::string& command, const Json& args)>;
  void set_native_calls(NativeCalls calls);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Serves the interface and the commands over loopback HTTP until SIGINT/SIGTERM.
int run_serve(platform::Platform& p, int port);

}  // namespace halvex
