// What an operator gets from `cmake --install` and from the .deb: the files in
// their places, a systemd unit that systemd accepts and that brings the add-on
// back after the link fails, and a checker that accepts the example settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

struct ProgramRun {
    int status = -1;  // -1 also when it did not end in time
    std::string out;
    std::string err;
};

ProgramRun run_in(const TempDir& dir, const std::vector<std::string>& argv, int timeout_ms = 120000) {
    ChildProcess child;
    ProgramRun run;
    if (!child.start(argv, dir.path(), dir.file("run.out"), dir.file("run.err"))) return run;
    run.status = child.wait(timeout_ms).value_or(-1);
    run.out = dir.read("run.out");
    run.err = dir.read("run.err");
    return run;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool is_executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// "Key=value" lines by section; a key given twice keeps both values in order.
using UnitFile = std::map<std::string, std::multimap<std::string, std::string>>;

UnitFile parse_unit(const std::string& text) {
    UnitFile unit;
    std::string section;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        if (eq != std::string::npos) unit[section].emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return unit;
}

std::string only_value(const UnitFile& unit, const std::string& section, const std::string& key) {
    const auto s = unit.find(section);
    if (s == unit.end() || s->second.count(key) != 1) return "(not set exactly once)";
    return s->second.find(key)->second;
}

std::string find_program(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin", "/usr/sbin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (is_executable(path)) return path;
    }
    return "";
}

// One install into a fresh prefix, shared by the tests below.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        prefix_ = dir_->file("prefix");
        install_ = new ProgramRun(run_in(*dir_, {VISTRELLE_CMAKE, "--install", VISTRELLE_BUILD_DIR, "--prefix", prefix_}));
    }
    static void TearDownTestSuite() {
        delete install_;
        delete dir_;
    }
    void SetUp() override {
        ASSERT_EQ(install_->status, 0) << install_->out << install_->err;
    }

    static std::string in_prefix(const std::string& rel) { return prefix_ + "/" + rel; }
    static std::string unit_path() { return in_prefix("lib/systemd/system/vistrelle@.service"); }

    static TempDir* dir_;
    static std::string prefix_;
    static ProgramRun* install_;
};

TempDir* Installed::dir_ = nullptr;
std::string Installed::prefix_;
ProgramRun* Installed::install_ = nullptr;

TEST_F(Installed, PutsEveryFileInItsPlace) {
    struct Expected {
        const char* path;
        bool executable;
        const char* same_as;  // the source file it must equal byte for byte, if any
    };
    const Expected files[] = {
        {"bin/vistrelle", true, nullptr},
        {"bin/vistrelle-check", true, nullptr},
        {"share/doc/vistrelle/README.md", false, VISTRELLE_SOURCE_DIR "/README.md"},
        {"share/doc/vistrelle/examples/orvandel.tovek", false, VISTRELLE_SOURCE_DIR "/examples/orvandel.tovek"},
        {"lib/systemd/system/vistrelle@.service", false, nullptr},
        {"lib/sysusers.d/vistrelle.conf", false, VISTRELLE_SOURCE_DIR "/packaging/vistrelle.sysusers"},
    };
    for (const Expected& f : files) {
        const std::string path = in_prefix(f.path);
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << f.path << " missing; install said:\n"
                                                            << install_->out;
        EXPECT_EQ(is_executable(path), f.executable) << f.path;
        if (f.same_as != nullptr) {
            EXPECT_EQ(read_file(path), read_file(f.same_as)) << f.path;
        }
    }
    const std::string unit = read_file(unit_path());
    EXPECT_EQ(unit.find('@' + std::string("VISTRELLE")), std::string::npos) << "placeholder left in:\n" << unit;
}

TEST_F(Installed, UnitStartsTheInstalledProgramAndComesBackAfterAFailure) {
    const UnitFile unit = parse_unit(read_file(unit_path()));
    EXPECT_EQ(only_value(unit, "Service", "ExecStart"), in_prefix("bin/vistrelle"));
    // The add-on ends with 255 when the link fails: that is a failure to systemd.
    EXPECT_EQ(only_value(unit, "Service", "Restart"), "on-failure");
    EXPECT_EQ(unit.at("Service").count("RestartPreventExitStatus"), 0u);
    EXPECT_EQ(unit.at("Service").count("SuccessExitStatus"), 0u) << "255 must stay a failure";
    const std::string delay = only_value(unit, "Service", "RestartSec");
    ASSERT_FALSE(delay.empty());
    EXPECT_LE(std::stoi(delay), 10) << "a short delay: " << delay;
    EXPECT_GE(std::stoi(delay), 1) << "not a busy loop: " << delay;
    EXPECT_EQ(only_value(unit, "Unit", "StartLimitIntervalSec"), "0") << "never give up on a server that is away";
    // One instance per server, each in the folder of its own settings file.
    EXPECT_EQ(only_value(unit, "Service", "WorkingDirectory"), "/etc/vistrelle/%i");
    EXPECT_EQ(only_value(unit, "Install", "WantedBy"), "multi-user.target");
}

TEST_F(Installed, UnitRunsUnprivilegedInASandbox) {
    const UnitFile unit = parse_unit(read_file(unit_path()));
    EXPECT_EQ(only_value(unit, "Service", "User"), "vistrelle");
    EXPECT_EQ(unit.at("Service").count("DynamicUser"), 0u);
    const std::map<std::string, std::string> sandbox = {
        {"NoNewPrivileges", "yes"}, {"ProtectSystem", "strict"}, {"PrivateTmp", "yes"},
        {"ProtectHome", "yes"},     {"CapabilityBoundingSet", ""},
    };
    for (const auto& [key, value] : sandbox) EXPECT_EQ(only_value(unit, "Service", key), value) << key;
    // IPv4 for the link; IPv6 and Unix sockets for name lookups (a name server
    // over IPv6, a local resolver daemon); nothing else.
    EXPECT_EQ(only_value(unit, "Service", "RestrictAddressFamilies"), "AF_INET AF_INET6 AF_UNIX");
}

TEST_F(Installed, UnitKeepsTheAddOnFromWhatItNeverUses) {
    const UnitFile unit = parse_unit(read_file(unit_path()));
    const std::map<std::string, std::string> narrower = {
        {"ProtectProc", "invisible"}, {"ProcSubset", "pid"},   {"RemoveIPC", "yes"},
        {"DevicePolicy", "closed"},   {"PrivateUsers", "yes"}, {"SystemCallErrorNumber", "(not set exactly once)"},
    };
    for (const auto& [key, value] : narrower) EXPECT_EQ(only_value(unit, "Service", key), value) << key;
    // An allow list, then the privileged and resource-changing calls taken out of it.
    const auto calls = unit.at("Service").equal_range("SystemCallFilter");
    std::vector<std::string> filter;
    for (auto it = calls.first; it != calls.second; ++it) filter.push_back(it->second);
    EXPECT_EQ(filter, (std::vector<std::string>{"@system-service", "~@privileged @resources"}));
}

TEST_F(Installed, UnitRefusesAnInstanceWithoutSettingsInsteadOfRetryingIt) {
    const UnitFile unit = parse_unit(read_file(unit_path()));
    EXPECT_EQ(only_value(unit, "Unit", "AssertPathExists"), "/etc/vistrelle/%i/orvandel.tovek");
    EXPECT_EQ(unit.at("Unit").count("ConditionPathExists"), 0u) << "a condition would make a mistyped name succeed";
}

TEST_F(Installed, ExampleAlsoLivesWhereMinimalImagesKeepIt) {
    // dpkg's path-exclude rules of container images drop /usr/share/doc.
    const std::string shared = in_prefix("share/vistrelle/orvandel.tovek");
    ASSERT_TRUE(std::filesystem::is_regular_file(shared)) << install_->out;
    EXPECT_EQ(read_file(shared), read_file(VISTRELLE_SOURCE_DIR "/examples/orvandel.tovek"));
}

TEST_F(Installed, UnitPassesSystemdAnalyzeVerify) {
    const std::string analyze = find_program("systemd-analyze");
    if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed here; the unit is not verified";
    // The template as installed, and one instance of it as an operator enables it.
    TempDir units;
    units.write("vistrelle@myserver.service", read_file(unit_path()));
    for (const std::string& unit : {unit_path(), units.file("vistrelle@myserver.service")}) {
        const ProgramRun run = run_in(*dir_, {analyze, "verify", unit}, 60000);
        EXPECT_EQ(run.status, 0) << unit << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.find("vistrelle"), std::string::npos) << "complaints about " << unit << ":\n" << run.err;
    }
}

TEST_F(Installed, CheckerAcceptsTheInstalledExampleAndRejectsABrokenCopy) {
    const std::string example = in_prefix("share/doc/vistrelle/examples/orvandel.tovek");
    const ProgramRun clean = run_in(*dir_, {in_prefix("bin/vistrelle-check"), example}, 10000);
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("no errors"), std::string::npos) << clean.out;

    // The same file with a 100-character line 1: everything after it is lost.
    dir_->write("orvandel.tovek", std::string(100, '#') + "\n" + read_file(example));
    const ProgramRun broken = run_in(*dir_, {in_prefix("bin/vistrelle-check")}, 10000);
    EXPECT_EQ(broken.status, 1) << broken.out << broken.err;
}

TEST(DebPackage, HoldsTheProgramTheUnitAndTheAccount) {
    const std::string dpkg_deb = find_program("dpkg-deb");
    if (dpkg_deb.empty()) GTEST_SKIP() << "dpkg-deb is not installed here; no .deb is made";
    TempDir dir;
    const ProgramRun pack = run_in(dir, {VISTRELLE_CPACK, "-G", "DEB", "--config", VISTRELLE_BUILD_DIR "/CPackConfig.cmake",
                                  "-B", dir.file("out")},
                            280000);
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    std::string deb;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("out"))) {
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
    ASSERT_FALSE(deb.empty()) << pack.out;

    const ProgramRun contents = run_in(dir, {dpkg_deb, "--contents", deb}, 30000);
    ASSERT_EQ(contents.status, 0) << contents.err;
    for (const char* path : {"./usr/bin/vistrelle", "./usr/bin/vistrelle-check", "./usr/lib/systemd/system/vistrelle@.service",
                             "./usr/lib/sysusers.d/vistrelle.conf", "./usr/share/doc/vistrelle/README.md",
                             "./usr/share/doc/vistrelle/examples/orvandel.tovek"}) {
        EXPECT_NE(contents.out.find(std::string(path) + "\n"), std::string::npos) << path << " in:\n" << contents.out;
    }

    const ProgramRun extract = run_in(dir, {dpkg_deb, "-x", deb, dir.file("root")}, 30000);
    ASSERT_EQ(extract.status, 0) << extract.err;
    const UnitFile unit = parse_unit(read_file(dir.file("root/usr/lib/systemd/system/vistrelle@.service")));
    EXPECT_EQ(only_value(unit, "Service", "ExecStart"), "/usr/bin/vistrelle") << "the unit names the packaged program";

    const ProgramRun control = run_in(dir, {dpkg_deb, "--info", deb, "postinst"}, 30000);
    EXPECT_EQ(control.status, 0) << control.err;
    EXPECT_NE(control.out.find("systemd-sysusers vistrelle.conf"), std::string::npos) << control.out;
    // The maintainer scripts run as root on the operator's machine: they must
    // at least parse. They are not run here.
    ASSERT_EQ(run_in(dir, {dpkg_deb, "--control", deb, dir.file("control")}, 30000).status, 0);
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        const std::string path = dir.file("control/") + script;
        EXPECT_TRUE(is_executable(path)) << script;
        const ProgramRun parse = run_in(dir, {"/bin/sh", "-n", path}, 10000);
        EXPECT_EQ(parse.status, 0) << script << ": " << parse.err;
    }
}

}  // namespace
