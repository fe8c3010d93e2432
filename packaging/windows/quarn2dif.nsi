; The Windows installer: both programs into Program Files (or a folder the
; user chooses), a Start-menu shortcut, quarn2dif in Explorer's "Open with"
; for .csv files (never their default) and in "Send to" (several logs
; selected start one run), and an uninstaller that Windows lists.
; Silent with /S. A file beside the programs tells them they were installed,
; wherever that is: their settings then live in each user's %APPDATA%.
;   makensis -DVERSION=x.y -DSOURCE=folder -DICON=file.ico -DFINISH=finish.bmp -DOUTFILE=setup.exe quarn2dif.nsi
Unicode true
; 64-bit, as the programs: Wine without its 32-bit part runs it too.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\quarn2dif"

!define MARKER "installed-by-setup.txt"
!define APP_KEY "Software\Classes\Applications\quarn2dif.exe"
!define PROGID_KEY "Software\Classes\quarn2dif.log"
!define CSV_KEY "Software\Classes\.csv"

Name "quarn2dif ${VERSION}"
Caption "quarn2dif ${VERSION} Setup"
UninstallCaption "quarn2dif ${VERSION} Uninstall"
BrandingText "quarn2dif ${VERSION}: Quarn logs into DIF files"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\quarn2dif"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "quarn2dif"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "quarn2dif ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "the quarn2dif developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) the quarn2dif developers, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The finish page's picture: the program's icon and name (made from the icon
; once with ImageMagick; a plain 8-bit BMP, as the installer takes it): a
; copy with the commit's time, as the installer keeps the time of each file.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FINISH}"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quarn2dif.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start quarn2dif"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "quarn2dif needs a 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "quarn2dif"
  SetOutPath "$INSTDIR"
  File "${SOURCE}/quarn2dif.exe"
  File "${SOURCE}/quarn2dif-batch.exe"
  File "${SOURCE}/README.txt"
  File "${SOURCE}/LICENSE.txt"
  FileOpen $0 "$INSTDIR\${MARKER}" w
  FileWrite $0 "This copy of quarn2dif was installed by its setup program. Each user's$\r$\n"
  FileWrite $0 "settings are kept in %APPDATA%\quarn2dif\quarn2dif.ini.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\quarn2dif.lnk" "$INSTDIR\quarn2dif.exe" "" "$INSTDIR\quarn2dif.exe" 0 \
    SW_SHOWNORMAL "" "Convert a Quarn log into DIF files"
  ; "Open with" for .csv files: a program listed, not their default.
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "quarn2dif"
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".csv" ""
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\quarn2dif.exe" "%1"'
  WriteRegStr HKLM "${PROGID_KEY}" "" "Quarn log"
  WriteRegStr HKLM "${PROGID_KEY}\DefaultIcon" "" "$INSTDIR\quarn2dif.exe,0"
  WriteRegStr HKLM "${PROGID_KEY}\shell\open\command" "" '"$INSTDIR\quarn2dif.exe" "%1"'
  WriteRegStr HKLM "${CSV_KEY}\OpenWithProgids" "quarn2dif.log" ""
  ; "Send to": the logs selected in Explorer, all in one run.
  CreateShortcut "$SENDTO\quarn2dif.lnk" "$INSTDIR\quarn2dif.exe" "" "$INSTDIR\quarn2dif.exe" 0 \
    SW_SHOWNORMAL "" "Convert the logs into DIF files"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "quarn2dif ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the quarn2dif developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quarn2dif.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; _?= runs the uninstaller in place, so that whoever started it can wait for it.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; Deletes the key $R0 of HKLM where it holds nothing at all: no subkey, no
; value, no default. A key that another program uses stays.
Function un.DeleteKeyIfBare
  EnumRegKey $1 HKLM $R0 0
  StrCmp $1 "" 0 kept
  EnumRegValue $1 HKLM $R0 0
  StrCmp $1 "" 0 kept
  ClearErrors
  ReadRegStr $1 HKLM $R0 ""
  IfErrors 0 kept
  DeleteRegKey HKLM $R0
  kept:
FunctionEnd

; The files installed go, and the folder if that leaves it empty; each user's
; settings in %APPDATA%\quarn2dif stay, and so does anything else a user put
; into the folder (it may be one of their own: never a recursive delete).
Section "Uninstall"
  Delete "$INSTDIR\quarn2dif.exe"
  Delete "$INSTDIR\quarn2dif-batch.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\uninstall.exe"
  ; Started in place (_?=), the uninstaller cannot delete itself. Windows lets
  ; it move out of the folder; where that fails too (Wine), it and the folder
  ; go at the next start of the system.
  IfFileExists "$INSTDIR\uninstall.exe" 0 gone
    StrCpy $0 "$TEMP\quarn2dif-uninstall-$HWNDPARENT.exe"
    ClearErrors
    Rename "$INSTDIR\uninstall.exe" $0
    IfErrors 0 moved
      Delete /REBOOTOK "$INSTDIR\uninstall.exe"
      RMDir /REBOOTOK "$INSTDIR"
      Goto gone
    moved:
    Delete /REBOOTOK $0
  gone:
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\quarn2dif.lnk"
  Delete "$SENDTO\quarn2dif.lnk"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "${PROGID_KEY}"
  ; Only our entry of .csv goes: its default program and the others stay.
  DeleteRegValue HKLM "${CSV_KEY}\OpenWithProgids" "quarn2dif.log"
  StrCpy $R0 "${CSV_KEY}\OpenWithProgids"
  Call un.DeleteKeyIfBare
  StrCpy $R0 "${CSV_KEY}"
  Call un.DeleteKeyIfBare
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
