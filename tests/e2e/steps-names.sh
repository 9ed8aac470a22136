# Steps of the end-to-end run for names and numbers as people write them. Sourced by e2e.sh
# after steps-import.sh, with its helpers and the client running, signed in.

step "a memo with a name GB2312 lacks leaves every memo readable"
click '选择夹#2'
click 编辑框_转接号码 && key ctrl+a && type_text 13900005555
check "the memo is typed" type_chinese 编辑框_备注 王喆
click 按钮_转接
check "the add is confirmed" answer_box
check "the portal holds the memo" until_true 5 in_state "13900005555:王喆"
click '列表框_转接号码#2'
check "its memo shows" until_true 3 grep -qxF "text:标签_转接备注 王喆" "$geo"
click '列表框_转接号码#0'
check "the first number's memo still shows" until_true 3 grep -qE "^text:标签_转接备注 .+" "$geo"
shot memo

step "a contact from a phone's export dials as the portal takes its number"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王喆\r\nTEL;TYPE=CELL:+86 138 0000 0016\r\nEND:VCARD\r\n' > "$work/phone.vcf"
click '选择夹#0'
click 按钮_电话簿
check "the phone book opens" until_true 5 window_shown PhoneBookWindow
check "the vCard is chosen in the file dialog" import_file "$work/phone.vcf"
check "the preview says the number was tidied" until_true 8 box_holds '号码已整理 1 个'
sleep 0.3
key Return # Yes, the default
check "the number is kept as the portal takes it" until_true 5 in_book 'phonenumber=13800000016'
click PhoneBookWindow/编辑框_搜索 && type_text 13800000016
check "the search finds it" until_true 3 grep -qxF "text:超级列表框_联系人#shown 王喆|13800000016" "$geo"
key Return # on to the contact found
key Return # into the callee box
check "the phone book closes" until_true 5 window_gone PhoneBookWindow
check "the callee box holds the number" until_true 3 callee_is 13800000016
click 按钮_拨打
check "the outcome is told" answer_box
check "the portal set up the call to 13800000016" until_true 5 in_state ">13800000016"

step "search a phone book of 10,000 contacts"
python3 - "$prog/phonebook.dat" <<'PY'
import sys
lines = []
for i in range(10000):
    lines.append("[联系人%d]\r\nphonenumber=139%08d\r\n" % (i, i))
lines.append("[王喆]\r\nphonenumber=13800000016\r\n")
open(sys.argv[1], "wb").write("".join(lines).encode("gbk"))
PY
click 按钮_电话簿
check "the phone book opens" until_true 5 window_shown PhoneBookWindow
check "it lists them" until_true 5 grep -q '^超级列表框_联系人#49 ' "$geo"
click PhoneBookWindow/编辑框_搜索 && type_text 00009876
check "one contact is found by its number" \
  until_true 5 grep -qxF "text:超级列表框_联系人#shown 联系人9876|13900009876" "$geo"
check "and no other" until_true 3 test "$(grep -c '^text:超级列表框_联系人#shown ' "$geo")" -eq 1
shot search
key Escape
key alt+F4
check "the phone book closes" until_true 5 window_gone PhoneBookWindow
