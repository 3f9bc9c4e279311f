#include "release_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/source_dir.h"

namespace pelr::updates::testing {

namespace fs = std::filesystem;

fs::path ReleaseServer::root_;
fs::path ReleaseServer::served_;
fs::path ReleaseServer::key_;
int ReleaseServer::port_ = 0;
int ReleaseServer::pid_ = 0;

namespace {

const fs::path kTool = test_support::source_dir() / "tools/update-release/make_release.py";
const fs::path kServer = test_support::source_dir() / "tests/updates/release_server.py";

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
  return out;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

}  // namespace

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ReleaseServer::SetUpTestSuite() {
  char pattern[] = "/tmp/pelr-updates-XXXXXX";
  root_ = ::mkdtemp(pattern);
  served_ = root_ / "served";
  fs::create_directories(served_);
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=updates.test -addext subjectAltName=DNS:updates.test -keyout " +
      quoted(root_ / "tls.key") + " -out " + quoted(root_ / "tls.pem") + " 2>/dev/null");
  key_ = make_key("release-key");

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::execlp("python3", "python3", kServer.c_str(), (root_ / "tls.pem").c_str(),
             (root_ / "tls.key").c_str(), served_.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* lines = ::fdopen(out[0], "r");
  if (std::fscanf(lines, "PORT %d", &port_) != 1) throw std::runtime_error("no release server");
  std::fclose(lines);
}

void ReleaseServer::TearDownTestSuite() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  fs::remove_all(root_);
}

void ReleaseServer::SetUp() {
  for (const auto& entry : fs::directory_iterator(served_)) fs::remove_all(entry.path());
}

UpdateConfig ReleaseServer::config(std::vector<std::string> endpoint_paths,
                                   std::string running_version) {
  UpdateConfig config{
      .endpoints = {},
      .public_key = public_key(key_),
      .running_version = std::move(running_version),
      .target = "linux-x86_64",
      .route =
          providers::http::TestRoute{
              "updates.test", {port_}, "127.0.0.1", (root_ / "tls.pem").string()},
  };
  for (const std::string& path : endpoint_paths) {
    config.endpoints.push_back(path.starts_with("http") ? path : url(path));
  }
  return config;
}

std::string ReleaseServer::url(std::string_view path) {
  return "https://updates.test:" + std::to_string(port_) + std::string(path);
}

void ReleaseServer::serve(const std::string& name, std::string_view bytes) {
  std::ofstream(served_ / name, std::ios::binary) << bytes;
}

void ReleaseServer::routes(std::string_view json) {
  serve("routes.json", json);
}

std::string ReleaseServer::signed_manifest(const std::string& artifact, const std::string& version,
                                           const std::string& artifact_url,
                                           const fs::path& key_folder,
                                           const std::string& extra_arguments) {
  return run("python3 " + quoted(kTool) + " sign " +
             quoted(key_folder.empty() ? key_ : key_folder) + " " + quoted(served_ / artifact) +
             " --version '" + version + "' --url '" + artifact_url + "' " + extra_arguments);
}

fs::path ReleaseServer::make_key(const std::string& name) {
  const fs::path folder = root_ / name;
  run("python3 " + quoted(kTool) + " keygen " + quoted(folder));
  return folder;
}

std::string ReleaseServer::public_key(const fs::path& key_folder) {
  return read_file(key_folder / "public.key");
}

}  // namespace pelr::updates::testing
