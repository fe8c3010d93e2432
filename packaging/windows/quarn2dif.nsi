; The Windows installer: both programs into Program Files, a Start-menu
; shortcut, and an uninstaller that Windows lists. Silent with /S.
;   makensis -DVERSION=0.71 -DSOURCE=folder -DICON=file.ico -DOUTFILE=setup.exe quarn2dif.nsi
Unicode true
; 64-bit, as the programs: Wine without its 32-bit part runs it too.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\quarn2dif"

Name "quarn2dif ${VERSION}"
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
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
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
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\quarn2dif.lnk" "$INSTDIR\quarn2dif.exe" "" "$INSTDIR\quarn2dif.exe" 0 \
    SW_SHOWNORMAL "" "Convert a Quarn log into DIF files"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "quarn2dif ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the quarn2dif developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quarn2dif.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The programs go; each user's settings in %APPDATA%\quarn2dif stay, and so
; does anything else a user put into the program's folder.
Section "Uninstall"
  Delete "$INSTDIR\quarn2dif.exe"
  Delete "$INSTDIR\quarn2dif-batch.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\quarn2dif.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
