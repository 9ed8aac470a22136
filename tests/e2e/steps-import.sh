# Steps of the end-to-end run for the phone book's import and export. Sourced by e2e.sh with
# its helpers (step, check, click, key, answer_box, shot) and the client running, signed in.

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
in_book() { grep -qF -- "$(gbk "$1")" "$prog/phonebook.dat" 2>/dev/null; }
not_in_book() { ! in_book "$1"; }
csv_header() { # the byte-order mark, then the header
  [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' \n')" = efbbbf ] && head -1 "$1" | grep -qF '姓名,电话号码,QQ'
}
box_says() { grep -qF "text:QMessageBox $1" "$geo" 2>/dev/null; }
box_holds() { grep '^text:QMessageBox ' "$geo" 2>/dev/null | grep -qF -- "$1"; }
# Runs "批量导入(&S)" with the file: the format message, the file dialog, then the preview.
import_file() { # path
  click PhoneBookWindow/超级列表框_联系人
  key alt+e s
  answer_box || return 1
  until_true 8 window_shown QFileDialog || return 1
  type_text "$1"
  key Return
  until_true 5 window_gone QFileDialog
}
printf '\xef\xbb\xbf姓名,手机,QQ\r\n王小明,13600000001,\r\n"陈,静",13600000002,30003\r\n赵六,,\r\n' > "$work/contacts.csv"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:刘德\r\n 华\r\nN:刘;德华;;;\r\nTEL;TYPE=CELL:13600000003\r\nEND:VCARD\r\n' > "$work/contacts.vcf"
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=91=A8=E6=98=9F=\r\n=E6=98=9F\r\nTEL;CELL:13600000004\r\nEND:VCARD\r\n' >> "$work/contacts.vcf"

step "import a UTF-8 CSV and a vCard with Chinese names"
click '选择夹#0'
click 按钮_电话簿
check "the phone book opens" until_true 5 window_shown PhoneBookWindow
check "the CSV is chosen in the file dialog" import_file "$work/contacts.csv"
check "a preview asks first" until_true 8 box_says '将导入 2 个联系人：新增 2 个，更新 0 个。'
check "it tells the row without a number" box_holds '跳过 1 个：没有号码 1 个。'
check "nothing is written before the answer" not_in_book '[王小明]'
sleep 0.3
shot preview
key Return # Yes, the default
check "Yes writes the contacts" until_true 5 in_book '[王小明]'
check "with the QQ number the file gives" in_book 'QQ=30003'
check "the list shows them" until_true 5 grep -q '^超级列表框_联系人#3 ' "$geo"
check "the vCard is chosen in the file dialog" import_file "$work/contacts.vcf"
check "its preview counts both cards" until_true 8 box_says '将导入 2 个联系人：新增 2 个'
key Return
check "the folded name is written whole" until_true 5 in_book '[刘德华]'
check "the quoted-printable name too" in_book '[周星星]'
check "the list shows six contacts" until_true 5 grep -q '^超级列表框_联系人#5 ' "$geo"
sleep 0.3
shot phonebook-imported

step "export the phone book to CSV"
click PhoneBookWindow/超级列表框_联系人
key alt+e
sleep 0.3
shot menu
key c
check "the save dialog opens" until_true 8 window_shown QFileDialog
sleep 0.5
shot save-dialog
key ctrl+a
type_text "$work/exported.csv"
key Return
check "the save dialog closes" until_true 5 window_gone QFileDialog
check "the export is told" until_true 8 box_says '已导出 6 个联系人到：'
check "it is answered" answer_box
check "the file starts with the byte-order mark and the header" csv_header "$work/exported.csv"
check "it holds the quoted name" grep -qF '"陈,静",13600000002,30003' "$work/exported.csv"
key alt+F4
check "the phone book closes" until_true 5 window_gone PhoneBookWindow
