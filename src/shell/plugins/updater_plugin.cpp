#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/json/arguments.h"
#include "base/json/writer.h"
#include "shell/plugins/plugin.h"
#include "updates/signed_update.h"

namespace pelr::shell {

namespace {

// Checks for, downloads and installs signed releases. Network and disk work
// runs on a worker thread of its own per call; the answer comes from there.
// One installation at a time: the banner and the status screen may both ask.
//
// The plugin owns its workers: its destructor (the bridge going, as the
// process ends) stops their requests, which end at once, however stalled the
// server, and then waits for every one of them, so none outlives the state it
// uses and the process ends as soon as the window closes. A stopped download
// has written nothing.
class UpdaterPlugin final : public Plugin {
 public:
  explicit UpdaterPlugin(PluginHost host) : host_(std::move(host)) {}

  ~UpdaterPlugin() override {
    closing_.request_stop();
    std::lock_guard lock(workers_mutex_);
    for (Worker& worker : workers_) worker.thread.join();
  }
  UpdaterPlugin(const UpdaterPlugin&) = delete;
  UpdaterPlugin& operator=(const UpdaterPlugin&) = delete;

  std::string_view group() const override { return "updater"; }

  bool call(std::string_view command, const json::Value& args, Responder respond) override {
    if (command == "check") {
      start([this, respond = std::move(respond)] { check(respond); });
      return true;
    }
    if (command == "download_and_install") {
      auto rid = json::Arguments("download_and_install", &args).required<std::uint64_t>("rid");
      if (!rid) {
        respond(std::unexpected(rid.error().message()));
        return true;
      }
      start([this, rid = *rid, respond = std::move(respond)] { install(rid, respond); });
      return true;
    }
    return false;
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  // Runs `work` on a new worker, and joins the workers that have ended.
  void start(std::function<void()> work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(workers_mutex_);
    std::erase_if(workers_, [](Worker& worker) {
      if (!worker.done->load()) return false;
      worker.thread.join();
      return true;
    });
    workers_.push_back(Worker{std::thread([work = std::move(work), done] {
                                work();
                                done->store(true);
                              }),
                              done});
  }

  void check(const Responder& respond) {
    auto found =
        updates::find_signed_update(updates::compiled_update_config(), closing_.get_token());
    if (!found) return respond(std::unexpected(found.error().message()));
    if (!*found) return respond("null");
    const updates::ReleaseEntry& entry = (*found)->entry;
    json::Object handle{{"rid", 0},
                        {"version", entry.version},
                        {"currentVersion", updates::compiled_update_config().running_version}};
    if (entry.date) handle.push_back({"date", *entry.date});
    if (entry.notes) handle.push_back({"body", *entry.notes});
    std::lock_guard lock(mutex_);
    const std::uint64_t rid = ++next_rid_;
    handle[0].value = rid;
    releases_.emplace(rid, std::move(**found));
    respond(json::write(json::Value(std::move(handle))));
  }

  void install(std::uint64_t rid, const Responder& respond) {
    std::optional<updates::SignedRelease> release;
    {
      std::lock_guard lock(mutex_);
      if (auto it = releases_.find(rid); it != releases_.end()) release = it->second;
    }
    if (!release) return respond(std::unexpected(std::string("this update is no longer known")));
    if (installing_.exchange(true)) {
      return respond(std::unexpected(std::string("an update is already being installed")));
    }
    const updates::DownloadProgress progress{
        [this](std::optional<std::uint64_t> length) {
          json::Object data;
          if (length) data.push_back({"contentLength", *length});
          emit_progress("Started", std::move(data));
        },
        [this](std::uint64_t chunk) {
          emit_progress("Progress", {{"chunkLength", chunk}});
        },
        closing_.get_token(),
    };
    auto installed = updates::install_signed_update(*release, updates::compiled_update_config(),
                                                    host_.program_path, progress);
    installing_ = false;
    if (!installed) return respond(std::unexpected(installed.error().message()));
    emit_progress("Finished", {});
    respond("null");
  }

  // The page's install call listens to these while it waits.
  void emit_progress(std::string_view event, json::Object data) {
    host_.emit("updater-progress",
               json::write(json::Value(json::Object{{"event", std::string(event)},
                                                    {"data", json::Value(std::move(data))}})));
  }

  PluginHost host_;
  std::stop_source closing_;  // stopped when the plugin goes
  std::mutex workers_mutex_;  // guards workers_
  std::vector<Worker> workers_;
  std::mutex mutex_;  // guards next_rid_ and releases_
  std::uint64_t next_rid_ = 0;
  std::map<std::uint64_t, updates::SignedRelease> releases_;
  std::atomic<bool> installing_ = false;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin(PluginHost host) {
  return std::make_unique<UpdaterPlugin>(std::move(host));
}

}  // namespace pelr::shell
