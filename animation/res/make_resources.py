#!/usr/bin/env python3
"""Writes resource.json of the animation view's resource library: strings, dialog templates
(in dialog units) and the bitmap entries that make_icons.py lists. Run it after a change."""
import json, os

HERE = os.path.dirname(os.path.abspath(__file__))
S = {
 2: "Motiqa Property Page", 200: "General", 201: "Please enter a valid number.", 202: "Animation Wizard",
 203: "Time", 204: "Number", 207: "Please enter a value between %s and %s.", 208: "None", 209: "By item",
 210: "Fixed", 211: "AVI video", 214: "Paste", 215: "Remove", 216: "Select All", 217: "Add Key Frame",
 218: "Properties...", 219: "Edit Definition...", 222: "Lock Model", 223: "Results", 225: "Cut Plots",
 227: "Surface Plots", 228: "Isosurfaces", 229: "Flow Trajectories", 234: "First value", 235: "Second value",
 236: "Position", 237: "First position", 238: "Second position", 239: "wizard_duration.gif",
 241: "wizard_range.gif", 242: "wizard_camera.gif", 243: "wizard_camera_b.gif", 244: "wizard_camera_c.gif",
 245: "wizard_camera_d.gif", 246: "wizard_camera_e.gif", 247: "wizard_camera_f.gif", 248: "wizard_type_a.gif",
 249: "wizard_type_b.gif", 250: "Shown through %s", 251: "Coordinate system", 298: "XY Plots", 299: "Goal Plots",
 295: "The animation can run over the saved results of the calculation instead of a time scale. Choose how the results drive it.",
 23002: "Noise Prediction", 47615: "PCBs",
 32768: "Zoom in", 32769: "Zoom out", 32770: "Play", 32771: "Pause", 32772: "Stop", 32773: "Go to start",
 32774: "Previous frame", 32775: "Next frame", 32776: "Go to end", 32780: "Repeat", 32781: "Record",
 32782: "Show the output file in the file manager", 32785: "OK", 32786: "Cancel", 32787: "Help",
 32788: "Animation wizard", 32790: "Global", 32791: "Component", 32792: "Rotation...", 32793: "Suppress",
 32794: "Unsuppress", 32796: "Show all", 32799: "Recording settings", 32806: "Output file",
 32816: "Bitmap pictures", 32818: "Recording Settings", 32820: "Quality", 32821: "Stop the animation",
 32822: "Stop recording", 32823: "Output file", 32824: "Output", 32825: "Expand the editor",
 32826: "Collapse to the player", 32828: "Capture rectangle", 32829: "Close the animation editor",
 32830: "Close the recorder", 32831: "Quality", 32832: "Animated GIF", 32833: "PNG pictures",
 32834: "JPEG pictures", 32835: "Uncompressed", 32836: "Compressed", 32837: "Compression",
 32838: "The folder %s does not exist. Choose a folder that exists.", 32839: "Type a file name.",
}
CHILD = ["WS_CHILD", "WS_VISIBLE"]
def ctl(i, cls, text, rect, *style):
    return {"id": i, "class": cls, "text": text, "rect": list(rect), "style": CHILD + list(style)}
def label(i, text, rect): return ctl(i, "Static", text, rect)
def edit(i, rect): return ctl(i, "Edit", "", rect, "WS_BORDER", "WS_TABSTOP", "ES_AUTOHSCROLL")
def radio(i, text, rect, group=False): return ctl(i, "Button", text, rect, "BS_AUTORADIOBUTTON", "WS_TABSTOP", *(["WS_GROUP"] if group else []))
def check(i, text, rect): return ctl(i, "Button", text, rect, "BS_AUTOCHECKBOX", "WS_TABSTOP")
def button(i, text, rect, default=False): return ctl(i, "Button", text, rect, "WS_TABSTOP", "BS_DEFPUSHBUTTON" if default else "BS_PUSHBUTTON")
def slider(i, rect, ticks=False): return ctl(i, "msctls_trackbar32", "", rect, "WS_TABSTOP", *(["TBS_AUTOTICKS"] if ticks else ["TBS_NOTICKS"]))
def combo(i, rect): return ctl(i, "ComboBox", "", rect, "CBS_DROPDOWNLIST", "WS_TABSTOP")
def okcancel(y, x=4):
    return [button(1, "OK", (x, y, 40, 14), True), button(2, "Cancel", (x + 44, y, 40, 14)), button(9, "Help", (x + 88, y, 40, 14))]
def dialog(i, caption, w, h, controls, child=False):
    style = (["WS_CHILD"] if child else ["WS_POPUP", "WS_CAPTION", "WS_SYSMENU", "DS_MODALFRAME"]) + ["DS_SETFONT"]
    for c in controls:  # drop-down lists reach no further than the dialog's bottom
        x, y, cw, ch = c["rect"]
        c["rect"] = [x, y, min(cw, w - x), max(8, min(ch, h - y))]
    return {"id": i, "caption": caption, "style": style, "font": "MS Shell Dlg", "font_size": 8,
            "rect": [0, 0, w, h], "controls": controls}
D = [
 dialog(200, "General", 250, 62, [label(1003, "The animation view has no properties to set here.", (7, 25, 236, 8))], child=True),
 dialog(207, "", 240, 22, [label(203, "00:00", (4, 6, 40, 10)), slider(202, (46, 2, 190, 18))], child=True),
 dialog(213, "", 200, 100, [radio(274, "Transition", (4, 4, 80, 10), True), radio(275, "Constant", (90, 4, 80, 10))] + okcancel(82)),
 dialog(229, "", 96, 40, [label(218, "", (2, 2, 92, 8)), slider(202, (0, 12, 60, 14)), edit(220, (60, 12, 34, 12))], child=True),
 dialog(215, "", 200, 110, [radio(274, "Transition", (4, 4, 80, 10), True), radio(275, "Constant", (90, 4, 80, 10)),
                            label(225, "Values", (4, 52, 60, 8)), slider(208, (4, 60, 192, 20), True)] + okcancel(92)),
 dialog(300, "", 200, 92, [label(-1, "From", (4, 6, 30, 8)), edit(293, (36, 4, 50, 12)), slider(257, (90, 2, 106, 16)),
                           label(-1, "To", (4, 24, 30, 8)), edit(294, (36, 22, 50, 12)), slider(259, (90, 20, 106, 16)),
                           label(-1, "Count", (4, 42, 30, 8)), edit(223, (36, 40, 50, 12))] + okcancel(74)),
 dialog(216, "", 200, 80, [radio(274, "Transition", (4, 4, 80, 10), True), radio(275, "Constant", (90, 4, 80, 10)),
                           check(282, "Limit", (4, 20, 60, 10)), label(226, "Value", (4, 36, 30, 8)), edit(211, (36, 34, 50, 12)),
                           label(227, "", (90, 36, 60, 8))] + okcancel(62)),
 dialog(232, "", 220, 90, [label(-1, "Results file", (4, 6, 50, 8)), ctl(221, "Edit", "", (56, 4, 120, 12), "WS_BORDER", "ES_AUTOHSCROLL"),
                           button(222, "...", (180, 4, 20, 12)), label(295, "Range", (4, 24, 40, 8)),
                           label(256, "Start", (4, 38, 30, 8)), edit(293, (36, 36, 50, 12)), slider(257, (90, 34, 126, 16)),
                           label(258, "End", (4, 56, 30, 8)), edit(294, (36, 54, 50, 12)), slider(259, (90, 52, 126, 16))] + okcancel(72)),
 dialog(227, "", 220, 120, [radio(212, "Time scale", (4, 4, 80, 10), True), radio(213, "Driven by results", (90, 4, 100, 10)),
                            radio(297, "By saved items", (100, 18, 100, 10), True), radio(298, "By values", (100, 30, 100, 10))] + okcancel(102)),
 dialog(244, "", 200, 62, [label(265, "Scale", (0, 2, 40, 8)), combo(258, (44, 0, 100, 60)), label(262, "Item", (0, 18, 40, 8)),
                           combo(259, (44, 16, 100, 60)), label(263, "Value", (0, 34, 40, 8)), edit(261, (44, 32, 50, 12)),
                           label(214, "Factor", (0, 50, 40, 8)), edit(215, (44, 48, 50, 12))], child=True),
 dialog(245, "", 200, 100, [check(240, "Rotate", (4, 4, 60, 10)), label(267, "Angle", (4, 20, 30, 8)), edit(211, (36, 18, 50, 12)),
                            ctl(268, "Button", "", (90, 16, 16, 16), "BS_AUTOCHECKBOX", "BS_PUSHLIKE"), combo(271, (4, 38, 100, 60)),
                            label(-1, "Axis", (4, 56, 20, 8)), radio(245, "X", (28, 56, 20, 10), True), radio(246, "Y", (52, 56, 20, 10)),
                            radio(247, "Z", (76, 56, 20, 10))] + okcancel(82)),
 dialog(233, "Value", 120, 44, [edit(223, (4, 4, 112, 12))] + [button(1, "OK", (4, 24, 40, 14), True), button(2, "Cancel", (48, 24, 40, 14))]),
 dialog(239, "Duration", 260, 140, [ctl(270, "Static", "", (4, 4, 100, 100), "SS_BITMAP"), ctl(239, "Static", "", (4, 4, 100, 100), "SS_BITMAP"),
                                     check(242, "Use the whole results", (110, 10, 140, 10)), label(-1, "Duration [s]", (110, 30, 60, 8)), edit(244, (170, 28, 60, 12))], child=True),
 dialog(238, "Camera", 260, 140, [ctl(270, "Static", "", (4, 4, 100, 100), "SS_BITMAP"), ctl(239, "Static", "", (4, 4, 100, 100), "SS_BITMAP"),
                                   check(240, "Move the camera", (110, 10, 140, 10))], child=True),
 dialog(240, "Camera path", 260, 140, [ctl(270, "Static", "", (4, 4, 100, 100), "SS_BITMAP"), ctl(239, "Static", "", (4, 4, 100, 100), "SS_BITMAP"),
                                        radio(245, "Rotate", (110, 6, 60, 10), True), radio(246, "Zoom", (110, 18, 60, 10)), radio(247, "Pan", (110, 30, 60, 10)),
                                        label(-1, "Turns", (180, 6, 30, 8)), edit(251, (210, 4, 40, 12)),
                                        radio(248, "Clockwise", (110, 48, 70, 10), True), radio(249, "Counter-clockwise", (180, 48, 78, 10)),
                                        label(-1, "Start [s]", (110, 66, 40, 8)), edit(244, (150, 64, 50, 12))], child=True),
 dialog(241, "Results", 260, 140, [ctl(270, "Static", "", (4, 4, 100, 100), "SS_BITMAP"), ctl(239, "Static", "", (4, 4, 100, 100), "SS_BITMAP"),
                                    ctl(294, "RichEdit20W", "", (110, 4, 146, 60), "ES_MULTILINE", "ES_READONLY"),
                                    radio(212, "Time scale only", (110, 70, 140, 10), True), radio(213, "Over the saved results", (110, 84, 140, 10))], child=True),
 dialog(243, "Results range", 260, 140, [ctl(270, "Static", "", (4, 4, 100, 100), "SS_BITMAP"), ctl(239, "Static", "", (4, 4, 100, 100), "SS_BITMAP"),
                                          ctl(298, "Button", "By values", (110, 4, 70, 10), "BS_CHECKBOX"), ctl(297, "Button", "By saved items", (184, 4, 72, 10), "BS_CHECKBOX"),
                                          combo(255, (110, 18, 146, 60)), label(256, "From", (110, 36, 30, 8)), edit(293, (140, 34, 50, 12)), slider(257, (192, 32, 64, 16)),
                                          label(258, "To", (110, 54, 30, 8)), edit(294, (140, 52, 50, 12)), slider(259, (192, 50, 64, 16)),
                                          radio(253, "Once", (110, 72, 60, 10), True), radio(254, "Back and forth", (172, 72, 80, 10))], child=True),
 # The recording chooser: the file's name and type above the options of template 32817, which
 # are made in the place of control 1119.
 dialog(32840, "Recording Settings", 260, 142, [label(1090, "File &name:", (4, 6, 46, 8)), edit(1152, (52, 4, 150, 12)),
                                                button(1153, "&Browse...", (206, 3, 50, 14)),
                                                label(1089, "Save as &type:", (4, 22, 46, 8)), combo(1136, (52, 20, 150, 80)),
                                                ctl(1119, "Static", "", (0, 38, 260, 80)),
                                                button(1, "OK", (128, 124, 60, 14), True), button(2, "Cancel", (194, 124, 60, 14))]),
 dialog(32817, "", 260, 80, [label(294, "Compression", (4, 4, 60, 8)), combo(295, (66, 2, 100, 60)), label(286, "Quality", (4, 20, 60, 8)),
                             slider(293, (66, 18, 100, 16)), label(296, "", (170, 20, 30, 8)), label(290, "Value", (4, 40, 60, 8)),
                             edit(291, (66, 38, 40, 12)), ctl(228, "msctls_updown32", "", (106, 38, 10, 12), "UDS_SETBUDDYINT", "UDS_ALIGNRIGHT"),
                             edit(292, (120, 38, 40, 12)), ctl(297, "msctls_updown32", "", (160, 38, 10, 12), "UDS_SETBUDDYINT", "UDS_ALIGNRIGHT"),
                             check(300, "Transparent colour", (4, 58, 90, 10)), ctl(302, "Button", "", (100, 56, 30, 14), "WS_TABSTOP", "BS_OWNERDRAW")], child=True),
]
bitmaps = json.load(open(os.path.join(HERE, 'bitmaps.json')))
cursors = json.load(open(os.path.join(HERE, 'cursors.json')))
res = {"strings": {str(k): v for k, v in sorted(S.items())}, "dialogs": D, "bitmaps": bitmaps, "cursors": cursors}
json.dump(res, open(os.path.join(HERE, 'resource.json'), 'w'), indent=1)
