@echo off
rem Keeps the add-on running beside one server. The add-on never reconnects by
rem itself: it ends whenever the link to the simulator fails, so start it again
rem after a short pause (not after status 78, a settings file it cannot use).
rem Give the folder that holds the server's orvandel.tovek, or leave it out to
rem use the folder of this file:
rem
rem   run-vistrelle.cmd C:\servers\myserver
setlocal
set "PROGRAM=%~dp0vistrelle.exe"
set "FOLDER=%~1"
if "%FOLDER%"=="" set "FOLDER=%~dp0"
cd /d "%FOLDER%"
if errorlevel 1 exit /b 2
:again
"%PROGRAM%"
rem 78: the settings file holds a value the add-on cannot use. Every start
rem would end the same way, so it is not started again.
if "%ERRORLEVEL%"=="78" goto refused
echo *Vistrelle ended with status %ERRORLEVEL%; starting it again in 5 seconds
rem timeout is missing on some systems; ping of the own machine waits too.
timeout /t 5 /nobreak >nul 2>nul
if errorlevel 1 ping -n 6 127.0.0.1 >nul
goto again

:refused
echo *Vistrelle ended with status 78: orvandel.tovek holds a value it cannot use, named in the line above; not starting it again until the file is corrected
exit /b 78
