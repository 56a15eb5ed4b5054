@echo off
rem Stops and removes the Windows service of this folder, the one
rem install-service.cmd made. The settings (orvandel.tovek) and the logs
rem (vistrelle.log and the older ones) stay. Run it as administrator.
rem vistrelle-service.exe does the work, and removes only this folder's
rem service.
rem
rem Exit code: 0 removed, 1 no service of this folder, 2 not removed (it
rem printed why).
setlocal
"%~dp0vistrelle-service.exe" uninstall
set "STATUS=%ERRORLEVEL%"
echo.
pause
exit /b %STATUS%
