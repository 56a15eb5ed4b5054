// What an operator gets from `cmake --install` and from the .deb: the files in
// their places, a systemd unit that systemd accepts and that brings the add-on
// back after the link fails, and a checker that accepts the example settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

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

// What `cpack` was configured with, from the build's CPackConfig.cmake.
std::string cpack_setting(const std::string& name) {
    const std::string config = read_file(VISTRELLE_BUILD_DIR "/CPackConfig.cmake");
    const std::string head = "set(" + name + " \"";
    const auto at = config.find(head);
    if (at == std::string::npos) return "(" + name + " not in CPackConfig.cmake)";
    const auto begin = at + head.size();
    return config.substr(begin, config.find('"', begin) - begin);
}

// Letters and punctuation only: line breaks, indents and Debian's " ." blank
// lines do not count.
std::string words_of(const std::string& text) {
    std::istringstream in(text);
    std::string all;
    for (std::string word; in >> word;) {
        if (word == ".") continue;
        all += word + ' ';
    }
    return all;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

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
        {"share/doc/vistrelle/operating.md", false, VISTRELLE_SOURCE_DIR "/docs/operating.md"},
        {"share/doc/vistrelle/examples/orvandel.tovek", false, VISTRELLE_SOURCE_DIR "/examples/orvandel.tovek"},
        {"share/doc/vistrelle/examples/orvandel-utf8.tovek", false,
         VISTRELLE_SOURCE_DIR "/examples/orvandel-utf8.tovek"},
        {"lib/systemd/system/vistrelle@.service", false, nullptr},
        {"lib/sysusers.d/vistrelle.conf", false, VISTRELLE_SOURCE_DIR "/packaging/vistrelle.sysusers"},
        {"share/doc/vistrelle/copyright", false, VISTRELLE_SOURCE_DIR "/packaging/debian/copyright"},
        {"share/doc/vistrelle/changelog.gz", false, nullptr},
        {"share/man/man1/vistrelle.1.gz", false, nullptr},
        {"share/man/man1/vistrelle-check.1.gz", false, nullptr},
        {"share/man/man5/orvandel.tovek.5.gz", false, nullptr},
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

TEST_F(Installed, ChangelogAndManualPagesAreTheirSourcesCompressedReproducibly) {
    const std::string gzip = find_program("gzip");
    ASSERT_FALSE(gzip.empty()) << "gzip is part of every Linux system";
    const std::pair<const char*, const char*> files[] = {
        {"share/doc/vistrelle/changelog.gz", VISTRELLE_SOURCE_DIR "/packaging/debian/changelog"},
        {"share/man/man1/vistrelle.1.gz", VISTRELLE_SOURCE_DIR "/man/vistrelle.1"},
        {"share/man/man1/vistrelle-check.1.gz", VISTRELLE_SOURCE_DIR "/man/vistrelle-check.1"},
        {"share/man/man5/orvandel.tovek.5.gz", VISTRELLE_SOURCE_DIR "/man/orvandel.tovek.5"},
    };
    for (const auto& [installed, source] : files) {
        const std::string bytes = read_file(in_prefix(installed));
        ASSERT_GE(bytes.size(), 10u) << installed;
        // gzip -9n: deflate, no file name, no time stamp, "best compression".
        EXPECT_EQ(bytes.substr(0, 3), std::string("\x1f\x8b\x08", 3)) << installed;
        EXPECT_EQ(bytes[3], 0) << installed << ": a name or comment is stored";
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << installed << ": a time stamp is stored";
        EXPECT_EQ(bytes[8], 2) << installed << ": not compressed with -9";
        const ProgramRun unpacked = run_in(*dir_, {gzip, "-dc", in_prefix(installed)}, 10000);
        EXPECT_EQ(unpacked.status, 0) << unpacked.err;
        EXPECT_EQ(unpacked.out, read_file(source)) << installed;
    }
}

TEST(Release, ChangelogAndManualPagesNameTheProjectVersion) {
    const std::string version = VISTRELLE_VERSION;
    EXPECT_EQ(first_line(read_file(VISTRELLE_SOURCE_DIR "/packaging/debian/changelog")).rfind("vistrelle (" + version + ") ", 0), 0u)
        << "the newest changelog entry is the version being built";
    for (const char* page : {"/man/vistrelle.1", "/man/vistrelle-check.1", "/man/orvandel.tovek.5"}) {
        const std::string th = first_line(read_file(VISTRELLE_SOURCE_DIR + std::string(page)));
        EXPECT_NE(th.find("\"vistrelle " + version + "\""), std::string::npos) << page << ": " << th;
    }
}

TEST(Release, LicenceNamesThePackageVendorAndTheCopyrightFileCarriesItWhole) {
    const std::string vendor = cpack_setting("CPACK_PACKAGE_VENDOR");
    const std::string licence = read_file(VISTRELLE_SOURCE_DIR "/LICENSE");
    EXPECT_EQ(first_line(licence), "MIT License");
    EXPECT_NE(licence.find("Copyright (c) 2026 " + vendor + "\n"), std::string::npos) << licence;

    const std::string copyright = read_file(VISTRELLE_SOURCE_DIR "/packaging/debian/copyright");
    EXPECT_EQ(first_line(copyright), "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_NE(copyright.find("\nCopyright: 2026 " + vendor + "\n"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos) << "MIT is Expat in Debian's terms";
    const std::string terms = words_of(licence.substr(licence.find("Permission is hereby granted")));
    EXPECT_NE(words_of(copyright).find(terms), std::string::npos) << "the licence text differs from LICENSE";
}

TEST_F(Installed, UnitStartsTheInstalledProgramAndComesBackAfterAFailure) {
    const UnitFile unit = parse_unit(read_file(unit_path()));
    EXPECT_EQ(only_value(unit, "Service", "ExecStart"), in_prefix("bin/vistrelle"));
    // Started means linked: the add-on says READY=1 once the simulator has answered.
    EXPECT_EQ(only_value(unit, "Service", "Type"), "notify");
    // 10 s to connect and 70 s of silence at most before the answer: a start
    // is never cut off before the add-on has given up by itself.
    const std::string start_limit = only_value(unit, "Service", "TimeoutStartSec");
    ASSERT_FALSE(start_limit.empty());
    EXPECT_GE(std::stoi(start_limit), 80) << start_limit;
    // The add-on ends with 255 when the link fails: that is a failure to systemd.
    EXPECT_EQ(only_value(unit, "Service", "Restart"), "on-failure");
    // 78 (EX_CONFIG), a settings file the add-on cannot use, alone is not
    // restarted: it would fail the same way every time.
    EXPECT_EQ(only_value(unit, "Service", "RestartPreventExitStatus"), "78");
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
    // verify looks up the manual pages that Documentation= names with man(1):
    // the installed ones first, then the system's.
    const std::string manpath = "MANPATH=" + in_prefix("share/man") + ":";
    for (const std::string& unit : {unit_path(), units.file("vistrelle@myserver.service")}) {
        const ProgramRun run = run_in(*dir_, {"/usr/bin/env", manpath, analyze, "verify", unit}, 60000);
        EXPECT_EQ(run.status, 0) << unit << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.find("vistrelle"), std::string::npos) << "complaints about " << unit << ":\n" << run.err;
    }
}

TEST_F(Installed, CheckerAcceptsTheInstalledExampleAndRejectsABrokenCopy) {
    const std::string example = in_prefix("share/doc/vistrelle/examples/orvandel.tovek");
    const ProgramRun clean = run_in(*dir_, {in_prefix("bin/vistrelle-check"), example}, 10000);
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("no errors"), std::string::npos) << clean.out;
    // The example stays readable by everyone, as documentation is: it holds
    // a placeholder password, and the guide copies it with mode 0640. The
    // checker says so, and that the password is the placeholder: two
    // warnings, which leave the status at 0.
    EXPECT_NE(clean.out.find(example + ": warning: everyone may read this file (mode 0644)"), std::string::npos)
        << clean.out;
    EXPECT_NE(clean.out.find(example + ":8: warning: admin_password is still \"change-me\""), std::string::npos)
        << clean.out;
    EXPECT_NE(clean.out.find("no errors, 2 warnings\n"), std::string::npos) << clean.out;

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
                             "./usr/share/doc/vistrelle/operating.md",
                             "./usr/share/doc/vistrelle/examples/orvandel.tovek",
                             "./usr/share/doc/vistrelle/examples/orvandel-utf8.tovek",
                             "./usr/share/doc/vistrelle/copyright",
                             "./usr/share/doc/vistrelle/changelog.gz", "./usr/share/man/man1/vistrelle.1.gz",
                             "./usr/share/man/man1/vistrelle-check.1.gz", "./usr/share/man/man5/orvandel.tovek.5.gz"}) {
        EXPECT_NE(contents.out.find(std::string(path) + "\n"), std::string::npos) << path << " in:\n" << contents.out;
    }

    const ProgramRun section = run_in(dir, {dpkg_deb, "--field", deb, "Section"}, 30000);
    EXPECT_EQ(section.out, "net\n") << "games is for programs in /usr/games";
    const ProgramRun description = run_in(dir, {dpkg_deb, "--field", deb, "Description"}, 30000);
    std::istringstream description_lines(description.out);
    int description_count = 0;
    for (std::string line; std::getline(description_lines, line); ++description_count) {
        EXPECT_LE(line.size(), 80u) << "wrap the description: " << line;
    }
    EXPECT_GE(description_count, 3) << "a summary and an extended description:\n" << description.out;

    const ProgramRun extract = run_in(dir, {dpkg_deb, "-x", deb, dir.file("root")}, 30000);
    ASSERT_EQ(extract.status, 0) << extract.err;

    // Depends names the package of every shared library the programs link,
    // whichever way the C++ runtime is linked in this build.
    const std::string readelf = find_program("readelf");
    ASSERT_FALSE(readelf.empty()) << "readelf comes with the compiler's binutils";
    std::string needed;
    for (const char* program : {"root/usr/bin/vistrelle", "root/usr/bin/vistrelle-check"}) {
        needed += run_in(dir, {readelf, "-d", dir.file(program)}, 30000).out;
    }
    const std::string depends = run_in(dir, {dpkg_deb, "--field", deb, "Depends"}, 30000).out;
    std::set<std::string> depended;  // package names, without versions
    std::istringstream relations(depends);
    for (std::string relation; std::getline(relations, relation, ',');) {
        std::istringstream words(relation);
        std::string name;
        words >> name;
        depended.insert(name);
    }
    const std::pair<const char*, const char*> libraries[] = {
        {"[libc.so.6]", "libc6"},
        {"[libstdc++.so.6]", "libstdc++6"},
        {"[libgcc_s.so.1]", "libgcc-s1"},
        {"[libm.so.6]", "libc6"},
    };
    EXPECT_NE(needed.find("[libc.so.6]"), std::string::npos) << needed;
    for (const auto& [library, package] : libraries) {
        if (needed.find(library) == std::string::npos) continue;
        EXPECT_EQ(depended.count(package), 1u) << library << " is linked; Depends: " << depends;
    }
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
