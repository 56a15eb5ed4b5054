'use strict';
// The comparison peer for the benchmark: the reactions of the Vistrelle
// add-on ("!fb", "!web", "!r1", "!r0", the greeting and the welcome panel),
// written the way an operator would write them with node-insim. It reads the
// same 36-line settings file from its working directory and connects to the
// host and port on lines 2 and 5. Like the add-on, it ends with status 255
// when the link goes.

const fs = require('fs');
const { InSim } = require('node-insim');
const {
  PacketType,
  IS_MST,
  IS_BTN,
  IS_BFN,
  ButtonStyle,
  InSimFlags,
} = require('node-insim/packets');

const SETTINGS_FILE = 'orvandel.tovek';
const LINE_ROOM = 63;
const ALL = 255;
const SEPARATOR = '/msg ^3>>^7-----------------------------------------^3<<';
const COMMANDS_LINE = '/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0';

function readSettings() {
  const lines = fs.readFileSync(SETTINGS_FILE, 'latin1').split('\n').map((l) => l.replace(/\r$/, '').slice(0, 99));
  const line = (n) => lines[n - 1] || '';
  return {
    host: line(2),
    port: parseInt(line(5), 10),
    adminPassword: line(8),
    facebookText: line(14),
    webText: line(17),
    welcomeExtraText: line(20),
    infoLines: [line(23), line(24), line(25), line(26), line(27)],
    serverName: line(30),
    panelTextA: line(33),
    panelTextB: line(36),
  };
}

const settings = readSettings();
const inSim = new InSim();

function say(line) {
  inSim.send(new IS_MST({ Msg: line.slice(0, LINE_ROOM) }));
}

function button(clickId, style, L, T, W, H, text) {
  inSim.send(new IS_BTN({ ReqI: 1, UCID: ALL, ClickID: clickId, BStyle: style, L, T, W, H, Text: text }));
}

// The same rule as the add-on: a command's "!" stands two places after the
// first caret or capital L of the whole message, name included.
function commandAt(text) {
  const bang = text.indexOf('!');
  if (bang < 0) return null;
  const caret = text.indexOf('^');
  const capitalL = text.indexOf('L');
  let mark = caret < 0 ? capitalL : capitalL < 0 ? caret : Math.min(caret, capitalL);
  if (mark < 0 || bang !== mark + 2) return null;
  return text.slice(bang);
}

function onChat(packet) {
  if (packet.TextStart === 0) return;
  const raw = packet._raw.Msg || '';
  const end = raw.indexOf('\0');
  const command = commandAt(end < 0 ? raw : raw.slice(0, end));
  if (command === null) return;
  if (command.slice(0, 3) === '!fb') {
    say('/msg ^3>> ^7Our facebook is: ^7' + settings.facebookText);
  } else if (command.slice(0, 3) === '!r1') {
    settings.infoLines.forEach((text, i) => button(10 + i, ButtonStyle.ISB_LIGHT, 150, 130 + 5 * i, 50, 5, text));
  } else if (command.slice(0, 3) === '!r0') {
    for (let id = 10; id <= 14; id++) inSim.send(new IS_BFN({ ReqI: 1, SubT: 0, UCID: ALL, ClickID: id }));
  } else if (command.slice(0, 5) === '!web') {
    say('/msg ^3>> ^7Web page: ^7' + settings.webText);
  }
}

function onNewConnection(packet) {
  const name = packet._raw.PName || '';
  if (name.length === 0 || name[0] === '\0') return;
  const light = ButtonStyle.ISB_LIGHT;
  const dark = ButtonStyle.ISB_DARK;
  button(50, light, 133, 0, 11, 7, '^1 ');
  button(51, light, 68, 0, 65, 15, '');
  button(52, light, 68, 0, 65, 15, '');
  button(53, dark, 69, 1, 63, 13, '');
  button(54, dark, 69, 1, 63, 13, '^7' + settings.serverName);
  button(55, light, 57, 0, 11, 7, '^1 ');
  button(56, light, 57, 0, 11, 7, '^1 ');
  button(57, dark, 58, 1, 9, 5, '^7 ');
  button(58, light, 133, 0, 11, 7, '^1 ');
  button(59, dark, 58, 1, 9, 5, '^7' + settings.panelTextA);
  button(60, dark, 134, 1, 9, 5, '^1 ');
  button(61, dark, 134, 1, 9, 5, '^7' + settings.panelTextB);
  say(SEPARATOR);
  say('/msg ^1>> ^7Welcome to ^3' + settings.serverName);
  say(COMMANDS_LINE);
  say('/msg ^1>> ^7Our facebook is: ^3' + settings.facebookText);
  say('/msg ^1>> ^7' + settings.welcomeExtraText);
  say(SEPARATOR);
}

function onVersion(packet) {
  console.log('*Connected to LFS version: ' + packet.Version + ', InSim created with the version: ' + packet.InSimVer);
  say(SEPARATOR);
  say('/msg ^1>> ^7Vistrelle peer on ^3node-insim ^7 is activated');
  say(COMMANDS_LINE);
  say('/msg ^1>> ^7Our facebook is: ^7' + settings.facebookText);
  say('/msg ^1>> ^7Web page: ^3' + settings.webText);
  say(SEPARATOR);
}

inSim.on(PacketType.ISP_VER, onVersion);
inSim.on(PacketType.ISP_MSO, onChat);
inSim.on(PacketType.ISP_NCN, onNewConnection);
inSim.on('disconnect', () => {
  console.error('*Failed to receive Live For Speed packages');
  process.exit(255);
});
process.on('uncaughtException', (error) => {
  console.error('*' + error.message);
  process.exit(255);
});

inSim.connect({
  Host: settings.host,
  Port: settings.port,
  IName: '^3Tovek^7node',
  Admin: settings.adminPassword,
  ReqI: 1,
  Prefix: '!',
  Flags: InSimFlags.ISF_MCI,
  Interval: 1000,
});
