#!/usr/bin/env python3
"""Walks the accessible tree of one window of the client over AT-SPI, as a screen reader reads
it, and fails when a control a person reaches (with Tab, or as a screen reader presents it) has
no name, or two controls of the window share one.
Usage: a11y.py APPLICATION WINDOW-TITLE-PREFIX [--list]"""
import re
import sys
import time

import pyatspi

CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LIST,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LINK, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TREE_TABLE,
}
# Their children are items, not controls.
HOLDERS = {pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_COMBO_BOX}
WINDOWS = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW}


def words(text):
    return re.sub(r"[:：]$", "", (text or "").strip())


def says(node):
    """What a screen reader says the control is: its name; for a drop-down list, whose name is
    the item it shows, the label it is labelled by."""
    if node.getRole() != pyatspi.ROLE_COMBO_BOX:
        return (node.name or "").strip()
    group = ""
    for relation in node.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            label = relation.getTarget(i)
            if label.getRole() == pyatspi.ROLE_LABEL:
                return words(label.name)
            group = words(label.name)
    return group


def controls(node, found):
    for child in node:
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        role = child.getRole()
        if role in WINDOWS:
            continue  # a window of its own is looked at on its own
        if role in CONTROLS or states.contains(pyatspi.STATE_FOCUSABLE):
            if role != pyatspi.ROLE_PAGE_TAB_LIST:  # named after its current tab
                found.append((says(child), child.getRoleName()))
        if role not in HOLDERS:
            controls(child, found)
    return found


def window(app_name, prefix):
    for _ in range(50):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != app_name:
                continue
            for top in app:
                if top is not None and (top.name or "").startswith(prefix) and \
                        top.getState().contains(pyatspi.STATE_SHOWING):
                    return top
        time.sleep(0.1)
    return None


def main():
    app_name, prefix = sys.argv[1], sys.argv[2]
    top = window(app_name, prefix)
    if top is None:
        print(f"  (no window {prefix!r} of {app_name!r} on the accessibility bus)")
        return 1
    found = controls(top, [])
    if "--list" in sys.argv:
        for name, role in found:
            print(f"  {role}: {name}")
    problems = []
    seen = {}
    for name, role in found:
        if not name:
            problems.append(f"a {role} without a name")
        elif name in seen:
            problems.append(f"two controls named {name!r} ({seen[name]}, {role})")
        seen.setdefault(name, role)
    for p in problems:
        print(f"  ({prefix}: {p})")
    if not found:
        print(f"  ({prefix}: no controls found)")
        return 1
    return 1 if problems else 0


sys.exit(main())
