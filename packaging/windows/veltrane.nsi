; The per-user installer of Veltrane: no administrator rights, the program in
; the user's own programs folder (so that Main.mdb beside it stays writable),
; a Start-menu entry, an entry among the installed programs, an uninstaller.
; makensis -DVERSION=<v> -DSTAGE=<the zip's folder: veltrane.exe, libmdb's DLL, Main.mdb, the texts>
;          -DMDB_DLL=<libmdb's DLL's name> -DOUTFILE=<setup.exe> veltrane.nsi
Unicode true
; A 64-bit installer for a 64-bit program (and Wine without its 32-bit part runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrane"

Name "Veltrane ${VERSION}"
Caption "Veltrane ${VERSION} 安装"
UninstallCaption "Veltrane ${VERSION} 卸载"
; The bottom line of every page names the program, not the installer's maker.
BrandingText "Veltrane ${VERSION} MCS-51 指令速查"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Veltrane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!define MUI_ICON "${STAGE}/../veltrane.ico"
!define MUI_UNICON "${STAGE}/../veltrane.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\veltrane.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Veltrane"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Veltrane ${VERSION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Veltrane"

Section
    SetOutPath "$INSTDIR"
    File "${STAGE}/veltrane.exe"
    File "${STAGE}/${MDB_DLL}"
    File "${STAGE}/README.txt"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/THIRD-PARTY-NOTICES.txt"
    SetOutPath "$INSTDIR\licenses"
    File "${STAGE}/licenses/libmdb-COPYING.LIB.txt"
    ; The shortcut starts the program in the folder that is current here.
    SetOutPath "$INSTDIR"
    ; An existing Main.mdb may hold the user's edits: it stays, and the program
    ; brings its records up to this version's data itself. A new one is noted
    ; by its time, so that the uninstaller can tell whether it was ever changed.
    IfFileExists "$INSTDIR\Main.mdb" keep_database
        File "${STAGE}/Main.mdb"
        GetFileTime "$INSTDIR\Main.mdb" $0 $1
        WriteRegStr HKCU "${UNINSTALL_KEY}" "DatabaseTime" "$0 $1"
    keep_database:

    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Veltrane.lnk" "$INSTDIR\veltrane.exe" "" "$INSTDIR\veltrane.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Veltrane ${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Veltrane"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veltrane.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    ; The installed size in KiB, as the list of installed programs shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\veltrane.exe"
    Delete "$INSTDIR\${MDB_DLL}"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\licenses\libmdb-COPYING.LIB.txt"
    RMDir "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\Veltrane.lnk"
    ; Main.mdb goes only when it is still as installed; an edited one stays,
    ; with the backups the program made of it.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DatabaseTime"
    StrCmp $0 "" keep_database
    GetFileTime "$INSTDIR\Main.mdb" $1 $2
    StrCmp $0 "$1 $2" 0 keep_database
        Delete "$INSTDIR\Main.mdb"
        Goto database_done
    keep_database:
    IfFileExists "$INSTDIR\Main.mdb" 0 database_done
        DetailPrint "保留了修改过的指令库：$INSTDIR\Main.mdb"
        MessageBox MB_OK|MB_ICONINFORMATION "您修改过指令库 Main.mdb，卸载程序保留了它（以及程序做的备份），它在：$\r$\n$INSTDIR$\r$\n$\r$\n重新安装 Veltrane 时会继续使用它；不再需要时，可以自己删除这个文件夹。" /SD IDOK
    database_done:
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
