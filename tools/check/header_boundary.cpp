// Compiled into the checker with the checker's own include path, this file
// stops the build when that path reaches a header of the add-on's program
// (app/) or of the link (insim/). The checker shares the settings reader,
// its words, the chat texts and the version (app/settings/), and the packet
// layouts (insim/layouts/): nothing that opens a link or runs the program.
// It defines nothing. Names that a system has a header of its own by are
// left out: link.h (glibc), dispatch.h (MinGW-w64).
#if !__has_include("settings.h") || !__has_include("named_settings.h") || !__has_include("setting_words.h") || \
    !__has_include("chat_texts.h") || !__has_include("packets.h")
#error "the checker no longer sees the settings' headers or the packet layouts"
#endif

#if __has_include("settings_refusal.h") || __has_include("settings_file.h") || __has_include("command_line.h") || \
    __has_include("program.h") || __has_include("chat_commands.h") ||                                          \
    __has_include("start_light.h") || __has_include("track_lights.h") || __has_include("service_notify.h") ||    \
    __has_include("welcome_panel.h") || __has_include("chat_line.h") || __has_include("button_record.h")
#error "the checker sees a header of the add-on's program (app/): only app/settings/ may be on its path"
#endif

#if __has_include("cinsim.h") || __has_include("link_core.h") || __has_include("link_report.h") ||           \
    __has_include("net.h") || __has_include("transport.h") || __has_include("socket_transport.h") ||           \
    __has_include("packet_reader.h") || __has_include("packet_sink.h") || __has_include("clock.h")
#error "the checker sees a header of the link (insim/): only insim/layouts/ may be on its path"
#endif
