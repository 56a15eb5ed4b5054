@echo off
rem Stops and removes the Windows service of this folder, the one
rem install-service.cmd made. The settings (orvandel.tovek) and the logs
rem (vistrelle.log and the older ones) stay. Run it as administrator.
rem
rem Exit code: 0 removed, 1 no service of this folder, 2 not removed (see what
rem it printed).
setlocal
set "FOLDER=%~dp0"
set "FOLDER=%FOLDER:~0,-1%"
cd /d "%FOLDER%"

set "NAME="
for /f "delims=" %%N in ('""%FOLDER%\vistrelle-service.exe" --service-name"') do set "NAME=%%N"
if not defined NAME (
  echo Nothing removed: vistrelle-service.exe is missing or did not run in "%FOLDER%".
  pause
  exit /b 2
)
sc query "%NAME%" >nul 2>&1
if errorlevel 1 (
  echo Nothing removed: no service named %NAME% is installed.
  pause
  exit /b 1
)
rem Two folders can give the same name ("server one", "server-one"): remove
rem only the service that install-service.cmd made for this folder, whose
rem display name holds it.
set "SHOWN="
for /f "tokens=2,*" %%A in ('reg query "HKLM\SYSTEM\CurrentControlSet\Services\%NAME%" /v DisplayName 2^>nul') do set "SHOWN=%%B"
if /i not "%SHOWN%"=="Vistrelle (%FOLDER%)" (
  echo Nothing removed: the service %NAME% is not this folder's: it is "%SHOWN%".
  pause
  exit /b 1
)

sc stop "%NAME%" >nul 2>&1
rem It stops within a second or two; wait up to 15 s.
set /a TRIES=0
:wait_stopped
sc query "%NAME%" | find " STOPPED" >nul
if not errorlevel 1 goto stopped
set /a TRIES+=1
if %TRIES% geq 15 (
  echo Not removed: the service %NAME% did not stop within 15 s.
  pause
  exit /b 2
)
ping -n 2 127.0.0.1 >nul
goto wait_stopped
:stopped
echo Stopped the service %NAME%.

sc delete "%NAME%" >nul
if errorlevel 1 (
  sc delete "%NAME%"
  echo Not removed: run uninstall-service.cmd as administrator: right-click
  echo it, "Run as administrator".
  pause
  exit /b 2
)
echo Removed the service %NAME%.
echo orvandel.tovek and the logs stay in "%FOLDER%".
pause
exit /b 0
