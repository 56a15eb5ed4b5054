#include "host_loop.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "child_process.h"
#include "commands.h"
#include "line_editor.h"
#include "link_reader.h"
#include "settings_copy.h"
#include "sim_peer.h"
#include "svg_picture.h"
#include "temp_dir.h"
#include "terminal_view.h"

namespace {

// A signal handler may do little more than store into such a variable, so the handlers just leave
// a mark. finished() acts on stop_signal and run() on continued, at most one sleep later.
volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t continued = 0;

void on_stop_signal(int sig) { stop_signal = sig; }
void on_continue(int) { continued = 1; }

constexpr Millis LOOP_TICK = 50;     // longest sleep between looks at the clock
constexpr Millis VIEW_REFRESH = 500; // the status line's clock moves even when nothing happens
// How long a script's `at` line waits for its lamp: a light asked for while
// another runs begins up to 19 s later, and turns green 12.3 to 14 s after
// that.
constexpr Millis LAMP_LIMIT = 40000;

std::string stamp(Millis ms) {
    char text[32];
    std::snprintf(text, sizeof text, "[%8.3f s]", static_cast<double>(ms) / 1000.0);
    return text;
}

// A file that cannot be opened and an empty one both give "", so the caller has to look at `ok` to
// tell them apart.
std::string read_file(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class Host {
public:
    explicit Host(const HostConfig& config)
        : config_(config),
          peer_(config.port),
          stand_in_(config.stand_in, [this](const Bytes& b) { return peer_.send(b); }),
          reader_(config.stand_in.framing) {
        stand_in_.on_event = [this](const std::string& line) { log(line); };
    }

    int run();

private:
    Millis now() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    // Time on the script's clock: from the connection on.
    Millis since_connection() const { return connected_at_ < 0 ? 0 : now() - connected_at_; }

    void log(const std::string& line);
    bool start_addon();
    void accept_if_waiting();
    void read_link();
    // Whatever has arrived, into the reader; false once the add-on has closed.
    bool receive_waiting_bytes();
    void read_prompt();
    void read_editor();
    void run_typed(const std::string& line);
    void open_editor();
    void run_script();
    // When the script's next line is due, on the stand-in's clock, or -1
    // when it waits for a lamp that has not come (a packet will wake the loop).
    Millis script_due() const;
    // When the `at` line `command` is due, from the connection on, or
    // nothing while its lamp has not come.
    std::optional<Millis> lamp_due(const Command& command) const;
    void take_snapshots();
    void execute(const Command& command);
    void snapshot(const std::string& path);
    void expect(const Command& command);
    void draw(bool clear);
    bool finished();
    int finish();

    const HostConfig& config_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    SimPeer peer_;
    StandIn stand_in_;
    // Reads the link as the stand-in's simulator counts Size (SimPeer's own
    // framer counts bytes alone).
    LinkReader reader_;
    Millis connected_at_ = -1;

    std::vector<Command> script_;
    bool scripted_ = false;
    std::size_t next_command_ = 0;
    Millis resume_at_ = 0;
    // An `at` line times to the first light whose red lamp comes after the
    // last line the script typed in chat, which is what starts a light.
    Millis chat_mark_ = 0;
    Millis lamp_wait_since_ = -1;  // when the script began waiting for an `at` line's lamp
    // One flag for each entry of config_.snapshots, at the same index, so that a picture is taken
    // once.
    std::vector<bool> snapshot_taken_;

    bool quit_ = false;
    bool told_waiting_ = false;
    std::string input_;
    bool input_open_ = true;
    std::unique_ptr<LineEditor> editor_;  // the prompt on a terminal, or none
    std::vector<std::string> failures_;  // why a scripted run fails, besides warnings

    // Members are destroyed in reverse order, so the directory outlasts addon_, whose process runs
    // in it and writes its output there.
    TempDir addon_dir_;
    ChildProcess addon_;
    bool addon_started_ = false;

    std::uint64_t drawn_changes_ = ~0ULL;
    // One refresh in the past, so that a draw is due from the start: at 0 ms, 0 - (-500) already
    // reaches VIEW_REFRESH.
    Millis drawn_at_ = -VIEW_REFRESH;
    std::string note_;
    TerminalSize drawn_size_{0, 0};
};

// With the live view on, a printed line would tear the frame, so the text goes to the status note
// alone, where the next one replaces it. Before the connection the stamp stands at zero.
void Host::log(const std::string& line) {
    const std::string stamped = stamp(since_connection()) + " " + line;
    note_ = stamped;
    if (!config_.view) {
        std::cout << stamped << std::endl;
    }
}

// The add-on works from a copy of the settings adapted to peer_.port(), and the operator's own
// file is only read. The peer must already be listening, which run() checks first. False means
// that the reason has been printed.
bool Host::start_addon() {
    bool ok = false;
    const std::string settings = read_file(config_.settings_path, ok);
    if (!ok) {
        std::cerr << "simhost: cannot read the settings file " << config_.settings_path << std::endl;
        return false;
    }
    addon_dir_.write("orvandel.tovek", pointed_at_stand_in(settings, peer_.port()));
    std::string program = config_.run_path;
    // The add-on starts in its own directory: a relative path must still find it.
    if (program.find('/') != std::string::npos) program = std::filesystem::absolute(program).string();
    if (!addon_.start({program}, addon_dir_.path(), addon_dir_.file("stdout.txt"), addon_dir_.file("stderr.txt"))) {
        std::cerr << "simhost: cannot start " << config_.run_path << " (" << addon_.error() << ")" << std::endl;
        return false;
    }
    addon_started_ = true;
    log("started " + config_.run_path + " in " + addon_dir_.path());
    return true;
}

// A script and --run follow one link. Otherwise an add-on that a service
// manager starts again after a lost link is taken on in its turn, so that
// an operator can watch it give up on a muted stand-in and come back.
void Host::accept_if_waiting() {
    if (stand_in_.is_connected()) return;
    if (connected_at_ >= 0 && (scripted_ || !config_.run_path.empty())) return;
    if (connected_at_ >= 0) peer_.close();
    if (!peer_.accept(0)) return;
    reader_.start();
    connected_at_ = now();
    stand_in_.connected(now());
    // Connections a script names first were there before the add-on came:
    // they are in place before its first packet is read.
    while (scripted_ && next_command_ < script_.size() && script_[next_command_].kind == Command::Kind::Present)
        execute(script_[next_command_++]);
}

bool Host::receive_waiting_bytes() {
    for (;;) {
        pollfd ready{peer_.connection_fd(), POLLIN, 0};
        const int r = ::poll(&ready, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return true;
        const ssize_t n = ::recv(peer_.connection_fd(), reader_.space(4096), reader_.room(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        reader_.received(static_cast<std::size_t>(n));
    }
}

void Host::read_link() {
    if (!stand_in_.is_connected()) return;
    const bool open = receive_waiting_bytes();
    while (auto packet = reader_.next()) {
        stand_in_.receive(*packet, now());
        // A refused identification: the link is closed, nothing more is read.
        if (!stand_in_.is_connected()) {
            peer_.close();
            return;
        }
    }
    if (reader_.unframeable()) {
        stand_in_.unframeable(reader_.pending_bytes(), now());
        peer_.close();
    } else if (!open) {
        stand_in_.link_lost(now(), "the add-on closed the link");
    }
}

void Host::read_prompt() {
    char chunk[512];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
        // A signal cut the read short, which is not the end of input; the next pass tries again.
        if (n < 0 && errno == EINTR) return;
        input_open_ = false;
        quit_ = true;
        return;
    }
    // One read may bring part of a line or several lines. input_ keeps the unfinished tail, so
    // "sa" followed by "y hi\n" runs as one line.
    input_.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t feed; (feed = input_.find('\n')) != std::string::npos;) {
        const std::string line = input_.substr(0, feed);
        input_.erase(0, feed + 1);
        run_typed(line);
        // The typed line scrolled the terminal: draw everything again.
        draw(true);
    }
}

void Host::run_typed(const std::string& line) {
    ParsedLine parsed = parse_command(line);
    if (!parsed.error.empty()) {
        log(parsed.error);
    } else if (parsed.command) {
        if (parsed.command->kind == Command::Kind::Wait) log("wait is for scripts");
        else if (parsed.command->kind == Command::Kind::Expect) log("expect is for scripts (the view shows what it looks at)");
        else if (parsed.command->at != Command::Moment::Now) log("at is for scripts");
        else execute(*parsed.command);
    }
}

// Without a terminal open() gives nothing, editor_ stays empty and run() falls back to
// read_prompt. The names are fetched at each Tab, so a player who has just joined is offered at
// once.
void Host::open_editor() {
    editor_ = LineEditor::open(prompt_history_file(), [this](const std::string& before_cursor) {
        return complete_prompt(before_cursor, stand_in_.player_names());
    });
}

void Host::read_editor() {
    const LineEditor::Typed typed = editor_->read(now());
    for (const auto& line : typed.lines) run_typed(line);
    // The matches take the place of the status note, since printing them below the prompt would
    // break the view.
    if (!typed.choices.empty()) {
        std::string shown;
        for (const auto& choice : typed.choices) shown += (shown.empty() ? "" : "  ") + choice;
        note_ = shown;
    }
    if (typed.ended) {
        input_open_ = false;
        quit_ = true;
    }
    // Enter moved the terminal on by a line: draw everything again.
    if (!typed.lines.empty()) draw(true);
    else if (!typed.choices.empty()) draw(false);
}

void Host::execute(const Command& command) {
    std::optional<std::string> error;
    switch (command.kind) {
    case Command::Kind::Join: error = stand_in_.join(command.name, now(), command.on); break;
    case Command::Kind::Present: error = stand_in_.present(command.name, now(), command.on); break;
    case Command::Kind::Leave: error = stand_in_.leave(command.name, now()); break;
    case Command::Kind::Say:
        chat_mark_ = now();
        error = stand_in_.say(command.name, command.text, now());
        break;
    case Command::Kind::SayRaw:
        chat_mark_ = now();
        error = stand_in_.say_raw(command.text_start, command.text, now());
        break;
    case Command::Kind::ShiftI: error = stand_in_.shift_i(command.name, now()); break;
    case Command::Kind::View: error = stand_in_.view(command.name, now()); break;
    case Command::Kind::Drive: error = stand_in_.drive(command.name, now()); break;
    case Command::Kind::Spectate: error = stand_in_.spectate(command.name, now()); break;
    case Command::Kind::Go: error = stand_in_.go(command.name, now()); break;
    case Command::Kind::Halt: error = stand_in_.halt(command.name, now()); break;
    case Command::Kind::Wait: resume_at_ += command.ms; break;
    case Command::Kind::Expect: expect(command); break;
    case Command::Kind::Snapshot: snapshot(command.text); break;
    case Command::Kind::Keepalive: stand_in_.send_keepalive(now()); break;
    case Command::Kind::CarInfo: stand_in_.set_car_info(command.on, now()); break;
    case Command::Kind::Mute: stand_in_.set_muted(command.on, now()); break;
    case Command::Kind::Quit: quit_ = true; break;
    case Command::Kind::Help: log(COMMAND_HELP); break;
    }
    if (error) {
        const std::string where = command.line > 0 ? "script line " + std::to_string(command.line) + ": " : "";
        log(where + *error);
        if (scripted_) failures_.push_back(where + *error);
    }
}

std::optional<Millis> Host::lamp_due(const Command& command) const {
    const LightMoments* light = stand_in_.light_watch().first_since(chat_mark_);
    if (light == nullptr) return std::nullopt;
    const std::optional<Millis> lamp = command.at == Command::Moment::Red ? std::optional<Millis>(light->red) : light->green;
    if (!lamp) return std::nullopt;
    return *lamp + command.after_ms - connected_at_;
}

Millis Host::script_due() const {
    if (!scripted_ || connected_at_ < 0 || next_command_ >= script_.size()) return -1;
    Millis due = connected_at_ + resume_at_;
    const Command& next = script_[next_command_];
    if (next.at != Command::Moment::Now) {
        const std::optional<Millis> lamp = lamp_due(next);
        if (!lamp) return -1;
        if (connected_at_ + *lamp > due) due = connected_at_ + *lamp;
    }
    return due;
}

// A `wait` counts from the line before it; after an `at` line, from the
// moment that line was due.
void Host::run_script() {
    if (!scripted_ || connected_at_ < 0 || quit_) return;
    while (next_command_ < script_.size() && since_connection() >= resume_at_ && !quit_) {
        const Command& next = script_[next_command_];
        if (next.at != Command::Moment::Now) {
            const std::optional<Millis> due = lamp_due(next);
            if (!due) {
                if (lamp_wait_since_ < 0) lamp_wait_since_ = now();
                if (now() - lamp_wait_since_ < LAMP_LIMIT) return;
                const std::string failure = "script line " + std::to_string(next.line) + ": no " +
                                            (next.at == Command::Moment::Red ? "red" : "green") +
                                            " lamp of a start light came within " +
                                            std::to_string(LAMP_LIMIT / 1000) + " s, the line is left out";
                log(failure);
                failures_.push_back(failure);
                lamp_wait_since_ = -1;
                resume_at_ = since_connection();
                ++next_command_;
                continue;
            }
            if (since_connection() < *due) return;
            lamp_wait_since_ = -1;
            resume_at_ = *due;
        }
        execute(script_[next_command_++]);
    }
    if (next_command_ == script_.size() && since_connection() >= resume_at_) quit_ = true;
}

void Host::snapshot(const std::string& path) {
    std::string caption = "simhost, " + screen_of(stand_in_.viewed_name()) + ", " +
                          std::to_string(since_connection()) + " ms after the connection";
    // Who drives, in plain letters: the caption has no colours.
    const std::vector<ColourRun> drivers = drivers_row(stand_in_.drivers());
    if (!drivers.empty()) {
        caption += "; ";
        for (const auto& run : drivers) caption += run.text;
    }
    const std::string written = write_picture(stand_in_.screen(), stand_in_.viewed_connection(), caption, path);
    log(written);
    if (scripted_ && written.rfind("cannot", 0) == 0) failures_.push_back(written);
}

// An expectation not met is logged and fails the run, which goes on: the
// lines after it show what happened next.
void Host::expect(const Command& command) {
    const std::string where = "script line " + std::to_string(command.line) + ": ";
    if (command.screen) {
        const ScreenExpectation& expected = *command.screen;
        const auto ucid = stand_in_.connection_of(expected.name);
        const std::optional<std::string> mismatch =
            ucid ? screen_mismatch(expected, stand_in_.screen(), *ucid)
                 : std::optional<std::string>("no player " + expected.name + " (join first, or " + HOST_NAME + ")");
        if (!mismatch) {
            log(where + expected.written + ", as expected");
            return;
        }
        log(where + "expected " + expected.written + ": " + *mismatch);
        failures_.push_back(where + "expected " + expected.written + ": " + *mismatch);
        return;
    }
    const auto mismatch = lights_mismatch(command.lights, stand_in_.screen().lights());
    if (!mismatch) {
        log(where + "lights " + command.lights.written + ", as expected");
        return;
    }
    log(where + "expected lights " + command.lights.written + ": " + *mismatch);
    failures_.push_back(where + "expected lights " + command.lights.written + ": " + *mismatch);
}

void Host::take_snapshots() {
    if (connected_at_ < 0) return;
    for (std::size_t i = 0; i < config_.snapshots.size(); ++i) {
        if (!snapshot_taken_[i] && since_connection() >= config_.snapshots[i].first) {
            // Marked before the attempt, so that a picture that cannot be written fails once and
            // not on every pass.
            snapshot_taken_[i] = true;
            snapshot(config_.snapshots[i].second);
        }
    }
}

void Host::draw(bool clear) {
    if (!config_.view) return;
    StatusLine status;
    status.listening = connected_at_ < 0;
    char clock[48];
    std::snprintf(clock, sizeof clock, "%.1f s", static_cast<double>(since_connection()) / 1000.0);
    status.mode = (scripted_ ? "script " : "interactive ") + std::string(clock);
    status.note = note_;
    status.editor = editor_ != nullptr;
    const TerminalSize size = terminal_size();
    // After a resize the old frame's rows no longer line up: start afresh.
    const bool resized = size.columns != drawn_size_.columns || size.rows != drawn_size_.rows;
    if (resized) clear = true;
    drawn_size_ = size;
    // The frame is put together first and written in one go, which keeps half-drawn states off the
    // screen.
    std::string frame = clear ? "\x1b[2J" : "";
    frame += render_frame(stand_in_, status, size);
    std::cout << frame << std::flush;
    // The prompt comes after the frame, which moves the cursor about. The editor writes through a
    // stream of its own, hence the flush before it. The last sequence shows the cursor, now at the
    // prompt.
    if (editor_) {
        if (resized) editor_->resized();
        editor_->redraw();
        std::cout << "\x1b[?25h" << std::flush;
    }
    // What was drawn and when: run() draws again once the StandIn's count of changes differs or
    // VIEW_REFRESH has passed.
    drawn_changes_ = stand_in_.changes();
    drawn_at_ = now();
}

// The run ends on quit (after a keep-alive still on its way has had its
// chance), on a signal, or when waiting for the add-on is pointless.
bool Host::finished() {
    if (stop_signal != 0) {
        log("stopped by signal " + std::to_string(stop_signal));
        return true;
    }
    // Before the first connection there is no link to lose and no answer to wait for, so separate
    // rules hold: the add-on we started has died, the time limit has passed (0 sets none), or
    // someone typed quit.
    if (connected_at_ < 0) {
        if (addon_started_ && !addon_.running()) {
            failures_.push_back("the add-on ended before it connected");
            return true;
        }
        if (config_.connect_limit > 0 && now() >= config_.connect_limit) {
            failures_.push_back("the add-on did not connect within " + std::to_string(config_.connect_limit) + " ms");
            return true;
        }
        return quit_ && !scripted_;
    }
    // A script ends with its link. Without one the run goes on, so that accept_if_waiting can take
    // the next connection.
    if (scripted_ && !stand_in_.is_connected()) return true;
    if (!quit_) return false;
    // A keep-alive that is overdue no longer holds the run open, so an add-on that does not answer
    // cannot keep it from ending.
    if (stand_in_.is_connected() && stand_in_.keepalives_waiting() > 0 && !stand_in_.keepalive_overdue()) {
        if (!told_waiting_) log("waiting for the keep-alive answer before ending");
        told_waiting_ = true;
        return false;
    }
    return true;
}

int Host::finish() {
    // Taken before our own close, so that ending the run is not mistaken for a link lost early.
    const bool lost_early = stand_in_.link_was_lost();
    peer_.close();
    if (addon_started_) {
        // Closing the link ends the add-on by itself; a stuck one is stopped.
        if (!addon_.wait(3000)) {
            addon_.signal(SIGTERM);
            if (!addon_.wait(2000)) addon_.stop();
        }
    }
    // The terminal's own modes first, then colours and cursor.
    editor_.reset();
    if (config_.view) std::cout << TERMINAL_RESET << "\n" << std::flush;
    // The add-on's output went to files to keep it out of the view. It is shown now that the
    // process has been waited for and the terminal is back to normal.
    if (addon_started_) {
        std::cout << "--- the add-on's console ---\n" << addon_dir_.read("stdout.txt") << addon_dir_.read("stderr.txt")
                  << "--- end of the add-on's console ---" << std::endl;
    }
    if (!scripted_) return 0;

    // The general reason is added only when finished() has not already noted a more exact one,
    // such as the time limit.
    if (!stand_in_.was_connected() && failures_.empty()) failures_.push_back("the add-on never connected");
    if (lost_early && stand_in_.identification_refused())
        failures_.push_back("the identification was refused (wrong admin password) and the link closed");
    else if (lost_early)
        failures_.push_back("the add-on lost the link before the script ended");
    if (stand_in_.keepalives_waiting() > 0)
        failures_.push_back(std::to_string(stand_in_.keepalives_waiting()) + " keep-alive(s) not answered");
    for (const auto& warning : stand_in_.warnings()) failures_.push_back("warning: " + warning);
    std::cout << "simhost: " << stand_in_.packets_in() << " packets in, " << stand_in_.packets_out() << " out, "
              << stand_in_.keepalives_sent() << " keep-alive(s) sent" << std::endl;
    if (failures_.empty()) {
        std::cout << "simhost: script passed" << std::endl;
        return 0;
    }
    for (const auto& failure : failures_) std::cout << "simhost: FAILED: " << failure << std::endl;
    return 1;
}

int Host::run() {
    if (!peer_.listening()) {
        std::cerr << "simhost: cannot listen on 127.0.0.1:" << config_.port << std::endl;
        return 2;
    }
    if (!config_.script_path.empty()) {
        bool ok = false;
        const std::string text = read_file(config_.script_path, ok);
        ParsedScript parsed = parse_script(text);
        if (!ok || !parsed.error.empty()) {
            std::cerr << "simhost: " << config_.script_path << ": " << (ok ? parsed.error : "cannot read it") << std::endl;
            return 2;
        }
        script_ = parsed.commands;
        scripted_ = true;
    }
    snapshot_taken_.assign(config_.snapshots.size(), false);
    std::cout << "simhost: listening on 127.0.0.1:" << peer_.port() << std::endl;
    if (!config_.run_path.empty() && !start_addon()) return 2;
    if (config_.view && !scripted_) open_editor();
    if (config_.view) draw(true);

    while (!finished()) {
        pollfd fds[2];
        nfds_t count = 0;
        const bool linked = stand_in_.is_connected();
        if (linked) fds[count++] = {peer_.connection_fd(), POLLIN, 0};
        const bool prompt = !scripted_ && input_open_;
        if (prompt) fds[count++] = {STDIN_FILENO, POLLIN, 0};
        Millis wait = LOOP_TICK;
        // The script's next line is kept to the millisecond: a car timed to
        // the light moves off when it is due, not at the next tick.
        for (const Millis due : {stand_in_.next_due(), script_due()})
            if (due >= 0 && due - now() < wait) wait = due - now() < 0 ? 0 : due - now();
        if (::poll(fds, count, static_cast<int>(wait)) < 0 && errno != EINTR) break;

        accept_if_waiting();
        read_link();
        const bool typed = prompt && count > 0 && (fds[count - 1].revents & (POLLIN | POLLHUP)) != 0;
        if (typed && editor_) read_editor();
        else if (typed) read_prompt();
        if (editor_) editor_->expire(now());
        if (continued != 0 && editor_) {
            continued = 0;
            editor_->resumed();
            draw(true);
        }
        stand_in_.tick(now());
        run_script();
        take_snapshots();
        if (stand_in_.changes() != drawn_changes_ || now() - drawn_at_ >= VIEW_REFRESH) draw(false);
    }
    return finish();
}

}  // namespace

int run_host(const HostConfig& config) {
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    // Writing to a link the add-on has closed then gives an error to handle, where the default
    // action would end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCONT, on_continue);
    Host host(config);
    return host.run();
}
